#pragma once
// Shared fixtures of the download tests: a temporary program folder, small file helpers and an event
// recorder for the progress callback.
#include "download/DownloadTypes.h"
#include "download/FileListStore.h"
#include "service/ServiceEndpoint.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dltest {

// A temporary folder that is also the program folder while it lives.
class TempDir : public testsupport::TempFolder {
  public:
    TempDir();
};

using testsupport::ReadFile;
using testsupport::WriteFile;
bool Exists(const std::string& path);
uint32_t Crc(const std::string& data);
std::string Pattern(size_t size, uint32_t seed = 1); // deterministic bytes

struct Event {
    int code;
    uint64_t value;
    std::string text;
};

// Records every progress event; install with Install(), read with Take().
class EventRecorder {
  public:
    static void Install();
    static void Callback(int event, uint32_t low, uint32_t high, const char* text);
    static std::vector<Event> Take();
    static std::vector<int> Codes(const std::vector<Event>& events);
    // A hook run on every event (for pausing at a chosen moment); null to clear.
    using Hook = void (*)(const Event& e);
    static void SetHook(Hook hook);
};

// One file of a file-list answer.
struct ListedFile {
    std::string path; // "/d/a.bin"
    uint64_t size;
    uint32_t crc;
};
// The answer the server gives for these files, every one modified at 1600000000.
std::string FileListAnswer(const std::vector<ListedFile>& files);
// The vehicle folder <dir>/D/F, with the latest versions f1 and m1.
download::FileListContext VehicleContext(const TempDir& dir);
// Starts a batch over the store, waits for it to end and returns its events.
std::vector<Event> RunBatch(download::FileListStore& store, int waitMs = 30000);

// Changes the service endpoint that RunBatch and the tests give their batches and downloaders.
void EditEndpoint(const std::function<void(service::ServiceEndpoint&)>& edit);

// Messages shown through the download engine's seam.
struct MessageLog {
    static void Install();
    static void Handler(const char* text, const char* title);
    static std::vector<std::string> Take();
};

} // namespace dltest
