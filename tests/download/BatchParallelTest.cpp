// The download batch with several transfers at once (PARALLEL_DOWNLOADS), with a stand-in
// downloader that writes in small chunks so that the lanes interleave: every entry is handled
// once, the screen's per-file events follow the file most recently started, a pause, a stop or a
// failed transfer ends the batch once and a new batch resumes, and the check takes the CRC the
// transfer computed while writing.
#include "DownloadTestSupport.h"
#include "base/Clock.h"
#include "download/CCachedCRCChecker.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/FileListStore.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace download;
using dltest::Event;
using dltest::EventRecorder;
using dltest::TempDir;

namespace {

constexpr size_t kChunk = 16;

struct Served {
    std::string content;
    int result = DL_OK;  // returned after the first chunk when not DL_OK
    bool hold = false;   // halfway, wait until a pause, stop, quit or halt ends the transfer
    int transferCrc = 0; // 0: none offered; 1: the right one; 2: a wrong one of the right size;
                         // 3: a wrong one of another size
};

std::mutex g_mutex;
std::map<std::string, Served> g_served;                   // by base name
std::vector<std::pair<std::string, uint64_t>> g_requests; // base name, resume offset
std::set<std::string> g_started;                          // files that had a chunk written
int g_written = 0;

std::string BaseName(std::string_view path) {
    const size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

Served Lookup(const std::string& name, uint64_t offset) {
    std::lock_guard lock(g_mutex);
    g_requests.emplace_back(name, offset);
    return g_served[name];
}

class ChunkedDownloader : public UI_HTTP_Downloader {
  public:
    int Download(std::string_view, std::string_view localPath, uint64_t expectedSize, bool resume) override {
        const std::string name = BaseName(localPath), native = platform::ToNativePath(localPath);
        const platform::FileInfo info = platform::GetFileInfo(localPath);
        const uint64_t offset = (resume && info.exists && info.size < expectedSize) ? info.size : 0;
        const Served s = Lookup(name, offset);
        SetTransferCrc(false, 0, 0);
        SendDownloadEvent(DL_EVT_BYTES, 0);
        std::string data = offset ? dltest::ReadFile(native).substr(0, offset) : "";
        const int result = Transfer(s, name, native, data);
        if (result == DL_OK && s.transferCrc != 0) {
            const uint32_t right = dltest::Crc(data);
            SetTransferCrc(true, s.transferCrc == 1 ? right : right ^ 1, data.size() + (s.transferCrc == 3));
        }
        return result;
    }

  private:
    int Transfer(const Served& s, const std::string& name, const std::string& native, std::string& data) {
        while (data.size() < s.content.size()) {
            const int state = DownloadState.load();
            if (state == kStateStopRequested || UI_IsQuitting())
                return DL_ERR_STOPPED;
            if (state == kStatePauseRequested)
                return DL_ERR_PAUSED;
            if (Halted())
                return DL_ERR_HALTED;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (s.hold && data.size() >= s.content.size() / 2)
                continue;
            const size_t n = std::min(kChunk, s.content.size() - data.size());
            data += s.content.substr(data.size(), n);
            dltest::WriteFile(native, data);
            {
                std::lock_guard lock(g_mutex);
                g_started.insert(name);
            }
            SendDownloadEvent(DL_EVT_BYTES, n);
            SendDownloadEvent(DL_EVT_FILE_BEGIN, data.size(), name.c_str());
            if (s.result != DL_OK)
                return s.result;
        }
        dltest::WriteFile(native, data);
        return DL_OK;
    }
};
std::unique_ptr<UI_HTTP_Downloader> MakeChunked() {
    return std::make_unique<ChunkedDownloader>();
}
void OnWrite(const std::string&) {
    ++g_written;
}

// Callbacks must never run two at once: the controller's counters and texts assume it.
std::atomic<int> g_inCallback{0};
std::atomic<bool> g_overlap{false};
void OverlapHook(const Event&) {
    if (++g_inCallback > 1)
        g_overlap = true;
    std::this_thread::yield();
    --g_inCallback;
}

bool WaitFor(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

class BatchParallelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        {
            std::lock_guard lock(g_mutex);
            g_served.clear();
            g_requests.clear();
            g_started.clear();
        }
        g_written = 0;
        g_overlap = false;
        SetDownloaderFactory(&MakeChunked);
        SetVehicleRecordHooks(nullptr, &OnWrite);
        EventRecorder::Install();
        EventRecorder::SetHook(&OverlapHook);
        dltest::MessageLog::Install();
        context = dltest::VehicleContext(dir);
        folder = dir.Str() + "/D/F";
        DownloadState.store(kStateIdle);
        DownloadPaused.store(0);
        dltest::EditEndpoint([](service::ServiceEndpoint& e) { e.parallelDownloads = 4; });
    }
    void TearDown() override {
        UI_StopDownload();
        dltest::EditEndpoint([](service::ServiceEndpoint& e) { e.parallelDownloads = 1; });
        SetDownloaderFactory(nullptr);
        SetVehicleRecordHooks(nullptr, nullptr);
        EventRecorder::SetHook(nullptr);
        SetDownloadProgressCallback(nullptr);
    }
    void Serve(const std::string& name, Served served) {
        std::lock_guard lock(g_mutex);
        g_served[name] = std::move(served);
        files.push_back(name);
    }
    void Change(const std::string& name, const std::function<void(Served&)>& change) {
        std::lock_guard lock(g_mutex);
        change(g_served[name]);
    }
    // Lists every served file with its real size and CRC, or `wrongCrc` for the names given.
    void List(FileListStore& store, const std::set<std::string>& wrongCrc = {}) {
        std::vector<dltest::ListedFile> listed;
        for (const std::string& name : files) {
            const std::string& c = g_served[name].content;
            listed.push_back({"/d/" + name, c.size(), wrongCrc.count(name) ? 12345u : dltest::Crc(c)});
        }
        store.Reset(context);
        store.ParseFileList(dltest::FileListAnswer(listed), kKindMap);
    }
    static std::map<std::string, std::vector<uint64_t>> FileResults(const std::vector<Event>& events) {
        std::map<std::string, std::vector<uint64_t>> out;
        for (const Event& e : events) {
            if (e.code == DL_EVT_FILE_DONE)
                out[BaseName(e.text)].push_back(e.value);
        }
        return out;
    }
    static int Count(const std::vector<Event>& events, int code) {
        return static_cast<int>(
            std::count_if(events.begin(), events.end(), [code](const Event& e) { return e.code == code; }));
    }
    TempDir dir;
    FileListContext context;
    std::string folder;
    std::vector<std::string> files;
};

TEST_F(BatchParallelTest, EveryEntryOnceAndTheScreenFollowsTheNewestFile) {
    for (int i = 0; i < 16; ++i)
        Serve("f" + std::to_string(i) + ".bin", {dltest::Pattern(200 + 37 * i, i)});
    // Complete and correct already, partial (resumed), and listed with a CRC it cannot have.
    dltest::WriteFile(folder + "/d/f0.bin", g_served["f0.bin"].content);
    dltest::WriteFile(folder + "/d/f1.bin", g_served["f1.bin"].content.substr(0, 50));
    dltest::WriteFile(folder + "/d/f2.bin", g_served["f2.bin"].content.substr(0, 90));
    FileListStore store;
    List(store, {"f3.bin"});
    ASSERT_EQ(store.NeedsDownloadCount(), 15);

    const auto events = dltest::RunBatch(store);
    EXPECT_FALSE(g_overlap.load());
    EXPECT_EQ(events.front().code, DL_EVT_BATCH_START);
    EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
    EXPECT_EQ(Count(events, DL_EVT_BATCH_DONE), 1);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kCompleted);
    EXPECT_EQ(g_written, 1);
    EXPECT_EQ(DownloadState.load(), kStateIdle);

    std::map<std::string, std::vector<uint64_t>> want;
    for (int i = 1; i < 16; ++i)
        want["f" + std::to_string(i) + ".bin"] = {i == 3 ? uint64_t{DL_ERR_CRC} : uint64_t{DL_OK}};
    EXPECT_EQ(FileResults(events), want);
    std::map<std::string, uint64_t> offsets;
    for (const auto& [name, offset] : g_requests)
        offsets[name] = offset;
    EXPECT_EQ(offsets.size(), 15u);
    EXPECT_EQ(offsets["f1.bin"], 50u);
    EXPECT_EQ(offsets["f2.bin"], 90u);
    for (int i = 1; i < 16; ++i) {
        const std::string name = "f" + std::to_string(i) + ".bin";
        EXPECT_TRUE(dltest::ReadFile(folder + "/d/" + name) == g_served[name].content) << name;
    }
    EXPECT_NE(dltest::ReadFile(dir.Str() + "/D/F_crc.dat").find("COUNT=16"), std::string::npos);

    // The screen's file (name, bytes) is always the one the batch turned to last.
    std::string newest;
    int perFile = 0;
    for (const Event& e : events) {
        if (e.code == DL_EVT_TOTAL)
            newest = BaseName(e.text);
        if (e.code == DL_EVT_FILE_BEGIN) {
            ++perFile;
            EXPECT_EQ(e.text, newest);
        }
    }
    EXPECT_GT(perFile, 0);
}

// A pause, a stop, quitting or a failed transfer while four transfers run: the batch ends once,
// the way a one-lane batch would; the partial files are resumed by the next batch.
TEST_F(BatchParallelTest, EndsOnceThenResumes) {
    struct Case {
        const char* name;
        std::function<void()> end; // run once four transfers are held halfway; null: g2 fails with 404
        BatchOutcome outcome;
        int errorResult; // of the one DL_EVT_ERROR
        int messages;
        int resumed; // files the next batch resumes, at least
    } cases[] = {
        {.name = "pause",
         .end = [] { PauseDownload(); },
         .outcome = BatchOutcome::kPaused,
         .errorResult = DL_ERR_PAUSED,
         .messages = 0,
         .resumed = 4},
        {.name = "stop",
         .end = [] { UI_StopDownload(); },
         .outcome = BatchOutcome::kStopped,
         .errorResult = DL_ERR_STOPPED,
         .messages = 0,
         .resumed = 4},
        {.name = "quit",
         .end = [] { UI_SetQuit(1); },
         .outcome = BatchOutcome::kStopped,
         .errorResult = DL_ERR_STOPPED,
         .messages = 0,
         .resumed = 4},
        {.name = "failed transfer",
         .end = nullptr,
         .outcome = BatchOutcome::kPaused,
         .errorResult = DL_ERR_WRITE,
         .messages = 1,
         .resumed = 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        std::filesystem::remove_all(dir.Str() + "/D");
        for (int i = 0; i < 8; ++i)
            Serve("g" + std::to_string(i) + ".bin", {dltest::Pattern(400, i), DL_OK, true});
        if (!c.end)
            Change("g2.bin", [](Served& s) { s.result = DL_ERR_WRITE; });
        FileListStore store;
        List(store);
        ASSERT_TRUE(StartDownloadBatch(store, store.VehicleFolder(), service::CurrentServiceEndpoint()));
        if (c.end) {
            ASSERT_TRUE(WaitFor([] {
                std::lock_guard lock(g_mutex);
                return g_started.size() == 4;
            }));
            c.end();
        }
        ASSERT_TRUE(WaitDownloadBatch(30000));
        auto events = EventRecorder::Take();
        UI_SetQuit(0);
        EXPECT_FALSE(g_overlap.load());
        EXPECT_EQ(LastBatchOutcome(), c.outcome);
        ASSERT_EQ(Count(events, DL_EVT_ERROR), 1);
        const auto error =
            std::find_if(events.begin(), events.end(), [](const Event& e) { return e.code == DL_EVT_ERROR; });
        EXPECT_EQ(static_cast<int32_t>(error->value), c.errorResult);
        EXPECT_EQ(static_cast<int>(dltest::MessageLog::Take().size()), c.messages);
        EXPECT_EQ(Count(events, DL_EVT_BATCH_DONE), 0);
        EXPECT_EQ(g_written, 0);

        // Released: the next batch resumes what the held transfers had written and completes.
        for (int i = 0; i < 8; ++i)
            Change("g" + std::to_string(i) + ".bin", [](Served& s) { s = Served{.content = s.content}; });
        {
            std::lock_guard lock(g_mutex);
            g_requests.clear();
        }
        DownloadState.store(kStateIdle);
        events = dltest::RunBatch(store);
        EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kCompleted);
        EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
        int resumed = 0;
        for (const auto& [name, offset] : g_requests)
            resumed += offset > 0 ? 1 : 0;
        EXPECT_GE(resumed, c.resumed);
        for (int i = 0; i < 8; ++i) {
            const std::string name = "g" + std::to_string(i) + ".bin";
            EXPECT_TRUE(dltest::ReadFile(folder + "/d/" + name) == g_served[name].content) << name;
        }
        TearDown();
        files.clear();
    }
}

// The check takes the CRC the transfer computed while writing when it covers the file on disk;
// otherwise it reads the file.
TEST_F(BatchParallelTest, CheckTakesTheTransfersCrc) {
    const struct {
        int transferCrc;
        uint64_t result;
    } cases[] = {{.transferCrc = 0, .result = DL_OK},
                 {.transferCrc = 1, .result = DL_OK},
                 {.transferCrc = 2, .result = DL_ERR_CRC},
                 {.transferCrc = 3, .result = DL_OK}};
    for (int lanes : {1, 4}) {
        dltest::EditEndpoint([lanes](service::ServiceEndpoint& e) { e.parallelDownloads = lanes; });
        files.clear();
        for (size_t i = 0; i < std::size(cases); ++i)
            Serve("c" + std::to_string(i) + ".bin",
                  {dltest::Pattern(100, i), DL_OK, false, cases[i].transferCrc});
        FileListStore store;
        List(store);
        const auto results = FileResults(dltest::RunBatch(store));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const auto found = results.find("c" + std::to_string(i) + ".bin");
            ASSERT_NE(found, results.end());
            EXPECT_EQ(found->second, std::vector<uint64_t>{cases[i].result})
                << "case " << i << ", lanes " << lanes;
        }
        std::filesystem::remove_all(folder);
    }
}
