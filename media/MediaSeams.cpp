/*
 * Keeps one atomic per seam; a setter stores into it, and the matching call loads it once into a
 * local, tests that copy and calls through it. A swap between the test and the call therefore
 * can't make it a call through null. A call that has already loaded the old function still runs it
 * after the setter returns, so a replaced function must stay callable. Storing null brings the
 * built-in default back.
 */
#include "media/MediaSeams.h"

#include "base/DebugLog.h"
#include "platform/Console.h"
#include "platform/Text.h"

#include <atomic>
#include <cstdio>

namespace media {

namespace {

std::atomic<DownloadStateQuery> g_downloadState{nullptr};
std::atomic<DownloadWorkerStopper> g_downloadStopper{nullptr};
std::atomic<MediaMessageBox> g_messageBox{nullptr};
std::atomic<MediaNotice> g_notice{nullptr};
std::atomic<SelectDeviceDialog> g_selectDevice{nullptr};
std::atomic<VehicleMatcher> g_vehicleMatcher{nullptr};
std::atomic<bool> g_debugOutput{true};

} // namespace

void SetDownloadStateQuery(DownloadStateQuery query) {
    g_downloadState.store(query);
}
int CurrentDownloadState() {
    DownloadStateQuery query = g_downloadState.load();
    return query ? query() : 0;
}

void SetDownloadWorkerStopper(DownloadWorkerStopper stopper) {
    g_downloadStopper.store(stopper);
}
void StopDownloadWorker() {
    if (DownloadWorkerStopper stopper = g_downloadStopper.load())
        stopper();
}

void SetMediaMessageBox(MediaMessageBox box) {
    g_messageBox.store(box);
}
int ShowMediaMessage(const std::string& caption, const std::string& text, int buttons) {
    if (MediaMessageBox box = g_messageBox.load())
        return box(caption, text, buttons);
    base::LogBoth("[media] %s: %s", caption.c_str(), text.c_str());
    // Here buttons 0 gives 1 (OK), and 1 gives 0 (No): a question that nobody saw is never taken
    // as agreed.
    return buttons == 0 ? 1 : 0;
}

void SetMediaNotice(MediaNotice notice) {
    g_notice.store(notice);
}
void ShowMediaNotice(const std::string& caption, const std::string& text) {
    if (MediaNotice notice = g_notice.load()) {
        notice(caption, text);
        return;
    }
    base::LogBoth("[media] %s: %s", caption.c_str(), text.c_str());
}

void SetSelectDeviceDialog(SelectDeviceDialog dialog) {
    g_selectDevice.store(dialog);
}
bool RunSelectDeviceDialog(std::string& driveText) {
    SelectDeviceDialog dialog = g_selectDevice.load();
    // Without a dialog driveText keeps what the caller put in it; only the result tells that
    // nothing was chosen.
    return dialog ? dialog(driveText) : false;
}

void SetVehicleMatcher(VehicleMatcher matcher) {
    g_vehicleMatcher.store(matcher);
}
bool MatchVehicleFromMedium(const std::string& modelCode, const std::string& submodelCode) {
    VehicleMatcher matcher = g_vehicleMatcher.load();
    return matcher ? matcher(modelCode, submodelCode) : false;
}

void SetDebugOutput(bool on) {
    g_debugOutput.store(on);
}
void DebugOutput(const char* text) {
    // The switch is tested first, so text is not escaped while the echo is off.
    if (g_debugOutput.load())
        platform::DebugEcho(platform::EscapeControls(text, true).c_str());
}

} // namespace media
