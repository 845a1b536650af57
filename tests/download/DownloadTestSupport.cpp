/*
 * Builds test data and server answers, runs download batches, and collects the events and messages
 * the download engine reports. The engine takes plain function pointers, so what the recorders
 * collect lives in globals under one mutex, which lets callbacks and the test run on different
 * threads. Install a recorder before the download, since installing empties its list; taking the
 * list empties it again. RunBatch takes the events itself but leaves installing to the caller.
 */
#include "DownloadTestSupport.h"

#include "base/AppPaths.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

namespace dltest {
namespace {
std::mutex g_mutex;
std::vector<Event> g_events;
// Install does not clear the hook, so it stays until SetHook is given null.
EventRecorder::Hook g_hook = nullptr;
std::vector<std::string> g_messages;
} // namespace

TempDir::TempDir() : TempFolder("mirevo-dl") {
    UI_SetAppFolder(Str());
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

uint32_t Crc(const std::string& data) {
    return static_cast<uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::string Pattern(size_t size, uint32_t seed) {
    std::string out(size, '\0');
    // Unsigned arithmetic wraps, so a seed gives the same text on every run.
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // The upper bits are used because the low bits of such a generator repeat after a few
        // steps.
        out[i] = static_cast<char>('a' + (x >> 16) % 26); // text without zero bytes or "404"
    }
    return out;
}

std::string FileListAnswer(const std::vector<ListedFile>& files) {
    std::string out = "{\"files\":[";
    for (size_t i = 0; i < files.size(); ++i) {
        // The path goes in unescaped, so it must hold no quote or backslash.
        out += (i ? "," : "") + std::string("{\"path\":\"") + files[i].path +
               "\",\"modified_date\":1600000000,\"size\":" + std::to_string(files[i].size) +
               ",\"crc\":" + std::to_string(files[i].crc) + "}";
    }
    return out + "]}";
}

download::FileListContext VehicleContext(const TempDir& dir) {
    download::FileListContext context;
    context.downloadFolder = dir.Str() + "/D";
    context.vehicleName = "F";
    context.latestFirmware = "f1";
    context.latestMap = "m1";
    return context;
}

std::vector<Event> RunBatch(download::FileListStore& store, int waitMs) {
    // A fatal assertion cannot be used in a function that returns a value; after a timeout the
    // events so far are still returned.
    EXPECT_TRUE(
        download::StartDownloadBatch(store, store.VehicleFolder(), service::CurrentServiceEndpoint()));
    EXPECT_TRUE(download::WaitDownloadBatch(waitMs));
    return EventRecorder::Take();
}

void EditEndpoint(const std::function<void(service::ServiceEndpoint&)>& edit) {
    service::ServiceEndpoint endpoint = service::CurrentServiceEndpoint();
    edit(endpoint);
    service::SetServiceEndpoint(endpoint);
}

void EventRecorder::Install() {
    {
        std::lock_guard lock(g_mutex);
        g_events.clear();
    }
    download::SetDownloadProgressCallback(&EventRecorder::Callback);
}

void EventRecorder::Callback(int event, uint32_t low, uint32_t high, const char* text) {
    // The value comes in two halves: high 1 and low 5 make 4294967301.
    Event e{event, (static_cast<uint64_t>(high) << 32) | low, text ? text : ""};
    Hook hook;
    {
        std::lock_guard lock(g_mutex);
        g_events.push_back(e);
        // The hook is copied under the lock but run after it is released, since a hook that calls
        // Take or SetHook would otherwise lock the same mutex twice.
        hook = g_hook;
    }
    if (hook)
        hook(e);
}

std::vector<Event> EventRecorder::Take() {
    std::lock_guard lock(g_mutex);
    std::vector<Event> out;
    out.swap(g_events);
    return out;
}

std::vector<int> EventRecorder::Codes(const std::vector<Event>& events) {
    std::vector<int> out;
    for (const Event& e : events)
        out.push_back(e.code);
    return out;
}

void EventRecorder::SetHook(Hook hook) {
    std::lock_guard lock(g_mutex);
    g_hook = hook;
}

void MessageLog::Install() {
    {
        std::lock_guard lock(g_mutex);
        g_messages.clear();
    }
    download::SetShowMessageHandler(&MessageLog::Handler);
}

void MessageLog::Handler(const char* text, const char*) {
    std::lock_guard lock(g_mutex);
    g_messages.push_back(text ? text : "");
}

std::vector<std::string> MessageLog::Take() {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> out;
    out.swap(g_messages);
    return out;
}

} // namespace dltest
