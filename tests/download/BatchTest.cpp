// The download batch with a stand-in downloader: events, skips, checks, CRC saves, pause/resume.
#include "DownloadTestSupport.h"
#include "download/CCachedCRCChecker.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/DownloadRequest.h"
#include "download/FileListStore.h"
#include "platform/Files.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

using namespace download;
using dltest::Event;
using dltest::EventRecorder;
using dltest::TempDir;

namespace {

// What the fake downloader does for one file. The content also supplies the size and CRC that
// Answer lists, unless a test overrides them.
struct Served {
    std::string content;
    int result = DL_OK;
    size_t pauseAfter = 0; // > 0: write this many bytes, then pause as the controller would
};
// Kept outside the downloader because the batch creates its own through the factory and the test
// holds no pointer to it. None of these globals is locked: they suit one transfer at a time, and
// tests read them after Run has waited for the batch to end.
std::map<std::string, Served> g_served;                   // by base name
std::vector<std::pair<std::string, uint64_t>> g_requests; // base name, resume offset
int g_deleted = 0, g_written = 0;

// Accepts both separators, since paths in this code come with either: "D/F\d\f3.bin" gives
// "f3.bin". Without a separator the whole path is the name.
std::string BaseName(std::string_view path) {
    const size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Writes real files, so the batch's size and CRC checks work on what is truly on disk; only the
// network is replaced.
class FakeDownloader : public UI_HTTP_Downloader {
  public:
    int Download(std::string_view, std::string_view localPath, uint64_t expectedSize, bool resume) override {
        const std::string name = BaseName(localPath);
        const platform::FileInfo info = platform::GetFileInfo(localPath);
        // Resumes only when asked to and when the file on disk is shorter than the listed size: 40
        // bytes of 100 give offset 40. A file that is missing, full length or longer starts again
        // at 0.
        const uint64_t offset = (resume && info.exists && info.size < expectedSize) ? info.size : 0;
        // Recorded before the result is looked up, so a request that fails is counted too.
        g_requests.emplace_back(name, offset);
        const Served& s = g_served[name];
        // A scripted failure returns before anything is written, leaving the disk as it was.
        if (s.result != DL_OK)
            return s.result;
        std::string data = offset ? dltest::ReadFile(platform::ToNativePath(localPath)) : "";
        data.resize(offset);
        // The end is a position in the file, not a count from the offset. With pauseAfter 40 and
        // offset 0, bytes 0 to 39 are written; on the next run, offset 40 and no pause append the
        // remaining 60 of 100. An end at or before the offset appends nothing. The offset must not
        // exceed the content's length, or substr throws.
        const size_t end = s.pauseAfter ? s.pauseAfter : s.content.size();
        data += s.content.substr(offset, end > offset ? end - offset : 0);
        dltest::WriteFile(platform::ToNativePath(localPath), data);
        // The partial file is already written at this point, which is what lets the next run find
        // its resume offset.
        if (s.pauseAfter) {
            SendDownloadEvent(DL_EVT_PAUSED, 0);
            PauseDownload(); // what the controller does on DL_EVT_PAUSED, on this thread
            return DL_ERR_PAUSED;
        }
        return DL_OK;
    }
};
// (result, file name) of every DL_EVT_FILE_DONE, in order.
std::vector<std::pair<uint64_t, std::string>> FileResults(const std::vector<Event>& events) {
    std::vector<std::pair<uint64_t, std::string>> done;
    for (const Event& e : events) {
        if (e.code == DL_EVT_FILE_DONE)
            done.emplace_back(e.value, BaseName(e.text));
    }
    return done;
}

// Hands the caller a new object each time; the script and the request log live in the globals and
// so outlast it.
std::unique_ptr<UI_HTTP_Downloader> MakeFake() {
    return std::make_unique<FakeDownloader>();
}
void OnDelete(const std::string&) {
    ++g_deleted;
}
void OnWrite(const std::string&) {
    ++g_written;
}

} // namespace

// Runs batches in a temporary folder with the fake downloader, counting hooks and an event
// recorder. A typical test calls Serve for its files, feeds Answer to a store, then calls Run and
// examines the events, the globals and the disk.
class BatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The globals outlive each fixture, so whatever the previous test served or counted has to
        // go first.
        g_served.clear();
        g_requests.clear();
        g_deleted = g_written = 0;
        SetDownloaderFactory(&MakeFake);
        SetVehicleRecordHooks(&OnDelete, &OnWrite);
        EventRecorder::Install();
        dltest::MessageLog::Install();
        context.downloadFolder = dir.Str() + "/D";
        context.vehicleName = "F";
        context.latestFirmware = "f1";
        context.latestMap = "m1";
        // Must stay in step with downloadFolder and vehicleName above. The CRC file lies beside
        // this folder, not in it, as D/F_crc.dat.
        folder = dir.Str() + "/D/F";
        DownloadState.store(kStateIdle);
        DownloadPaused.store(0);
    }
    // Stops the batch first, because a worker still running could call the factory, the hooks or
    // the recorder while they are being taken away.
    void TearDown() override {
        UI_StopDownload();
        SetDownloaderFactory(nullptr);
        SetVehicleRecordHooks(nullptr, nullptr);
        EventRecorder::SetHook(nullptr);
        SetDownloadProgressCallback(nullptr);
    }
    // Serves `content` as the file; listed with `listedSize`/`listedCrc` when given.
    void Serve(const std::string& name, const std::string& content, int result = DL_OK,
               size_t pauseAfter = 0) {
        // The order of calls is the order of the list, and tests rely on it when they compare
        // results. Serving a name twice would replace its content but list it twice.
        g_served[name] = Served{.content = content, .result = result, .pauseAfter = pauseAfter};
        files.push_back(name);
    }
    // Builds the server's file list as JSON from the served files. An override replaces the listed
    // size and CRC while the content stays the same, which is how a test makes the list and the
    // delivered bytes disagree.
    std::string Answer(std::map<std::string, std::pair<uint64_t, uint32_t>> overrides = {}) {
        std::string out = "{\"files\":[";
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string& c = g_served[files[i]].content;
            uint64_t size = c.size();
            uint32_t crc = dltest::Crc(c);
            if (overrides.count(files[i]))
                std::tie(size, crc) = overrides[files[i]];
            // Names go in unescaped, so they must not contain quotes or backslashes. The date is
            // in Unix seconds; a file's write time counts 100 ns steps from 1601, so the expected
            // value is (1600000000 + 11644473600) * 10000000 = 132444736000000000.
            out += (i ? "," : "") + std::string("{\"path\":\"/d/") + files[i] +
                   "\",\"modified_date\":1600000000,\"size\":" + std::to_string(size) +
                   ",\"crc\":" + std::to_string(crc) + "}";
        }
        return out + "]}";
    }
    // Returns the events of one complete batch, taken after the wait so that none is still to
    // come. The checks are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::vector<Event> Run(FileListStore& store) {
        EXPECT_TRUE(StartDownloadBatch(store, store.VehicleFolder(), service::CurrentServiceEndpoint()));
        EXPECT_TRUE(WaitDownloadBatch(10000));
        return EventRecorder::Take();
    }
    TempDir dir;
    FileListContext context;
    std::string folder;
    std::vector<std::string> files;
};

TEST_F(BatchTest, NothingToDownloadSendsStartAndDoneOnly) {
    // Has to be on disk before the list is judged: same size and same bytes as the listed file, so
    // nothing needs fetching.
    dltest::WriteFile(folder + "/d/a.bin", "aaa");
    Serve("a.bin", "aaa");
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindMap);
    ASSERT_EQ(store.NeedsDownloadCount(), 0);
    const auto events = Run(store);
    EXPECT_EQ(EventRecorder::Codes(events), (std::vector<int>{DL_EVT_BATCH_START, DL_EVT_BATCH_DONE}));
    EXPECT_TRUE(g_requests.empty());
    // Even a batch that transfers nothing calls each record hook once and saves the CRC file.
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(g_written, 1);
    EXPECT_TRUE(dltest::Exists(dir.Str() + "/D/F_crc.dat"));
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kCompleted);
}

TEST_F(BatchTest, ChecksEveryFileBySizeAndCrc) {
    Serve("ok.bin", "good bytes");
    Serve("crc.bin", "changed!!");
    Serve("size.bin", "too short");
    FileListStore store;
    store.Reset(context);
    // "changed!!" really has 9 bytes, so crc.bin passes the size check and fails on the CRC.
    // size.bin has 9 bytes against a listed 100, and its listed CRC of 1 is wrong as well; the
    // expected DL_ERR_SIZE shows that the size is judged first.
    store.ParseFileList(Answer({{"crc.bin", {9, 12345}}, {"size.bin", {100, 1}}}), kKindMap);
    const auto events = Run(store);
    EXPECT_EQ(FileResults(events),
              (std::vector<std::pair<uint64_t, std::string>>{
                  {DL_OK, "ok.bin"}, {DL_ERR_CRC, "crc.bin"}, {DL_ERR_SIZE, "size.bin"}}));
    // Two bad files do not end the batch early; it still finishes normally.
    EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
    // The good file carries the list's time.
    EXPECT_EQ(platform::GetFileInfo(folder + "/d/ok.bin").writeTime,
              (1600000000ull + 11644473600ull) * 10000000ull);
    EXPECT_EQ(store.At(0)->localCrc, dltest::Crc("good bytes"));

    // A second batch over the same list skips the verified file without a request.
    g_requests.clear();
    // The two bad files may be requested again, so the loop rules out ok.bin alone and does not
    // expect an empty log.
    Run(store);
    for (const auto& r : g_requests)
        EXPECT_NE(r.first, "ok.bin");
}

// Every new CRC costs one journal line, whatever the cache holds; crc.dat is written once, at
// the end, and takes the journal in.
TEST_F(BatchTest, EachNewCrcIsJournaledAndCrcDatWrittenAtTheEnd) {
    for (int i = 1; i <= 12; ++i)
        Serve("f" + std::to_string(i) + ".bin", dltest::Pattern(50, i));
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindFirmware);
    // Static, so that the hook below can use them without a capture. They keep their values if the
    // test is repeated in one process, hence the explicit assignment and clear.
    static std::string s_cacheFile;
    static std::vector<std::pair<bool, size_t>> s_seen; // crc.dat exists, journal lines
    s_cacheFile = dir.Str() + "/D/F_crc.dat";
    s_seen.clear();
    EventRecorder::SetHook([](const Event& e) {
        // This event arrives once per file, before that file's CRC is journaled, which makes it a
        // fixed point for a snapshot of both files.
        if (e.code == DL_EVT_TOTAL) {
            const std::string journal = dltest::ReadFile(s_cacheFile + ".journal");
            s_seen.emplace_back(dltest::Exists(s_cacheFile),
                                std::count(journal.begin(), journal.end(), '\n'));
        }
    });
    Run(store);
    ASSERT_EQ(s_seen.size(), 12u);
    // Snapshot i must show i lines: none before the first file, eleven before the twelfth. The
    // false says that crc.dat does not exist at any of these points.
    for (size_t i = 0; i < s_seen.size(); ++i)
        EXPECT_EQ(s_seen[i], std::make_pair(false, i)) << "before file " << i + 1;
    EXPECT_NE(dltest::ReadFile(s_cacheFile).find("COUNT=12"), std::string::npos)
        << dltest::ReadFile(s_cacheFile);
    // Once crc.dat holds all 12 entries the journal must be gone.
    EXPECT_FALSE(dltest::Exists(s_cacheFile + ".journal"));
}

// A run that ends without its final save (stopped, killed) loses none of the CRCs it took: the
// next start reads them from the journal.
TEST_F(BatchTest, CrcsOfAnUnfinishedRunSurviveForTheNextStart) {
    for (int i = 1; i <= 8; ++i)
        Serve("f" + std::to_string(i) + ".bin", dltest::Pattern(50, i));
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindMap);
    static int s_done;
    s_done = 0;
    // Requests the stop from inside the fifth completion event, so the batch ends with five of
    // eight files done. The fifth CRC has to survive too, as the count below shows.
    EventRecorder::SetHook([](const Event& e) {
        if (e.code == DL_EVT_FILE_DONE && ++s_done == 5)
            DownloadState.store(kStateStopRequested);
    });
    Run(store);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kStopped);
    // With no crc.dat on disk, the entries found below can have come only from the journal.
    EXPECT_FALSE(dltest::Exists(dir.Str() + "/D/F_crc.dat"));

    FileListStore next;
    next.Reset(context); // what the next fetch does first
    EXPECT_EQ(CrcCache().Count(kKindMap), 5u);
    CCachedCRCChecker::Entry entry;
    // The key is spelled with backslashes below the vehicle folder, although the list gave
    // /d/f3.bin. f3.bin is among the five files finished before the stop.
    ASSERT_TRUE(CrcCache().Lookup(next.VehicleFolder() + "\\d\\f3.bin", kKindMap, &entry));
    EXPECT_EQ(entry.crc, dltest::Crc(dltest::Pattern(50, 3)));
}

// A name no file system can hold fails that file alone, before anything touches the disk or the
// server; the others are fetched, and a rerun does the same instead of stopping there.
TEST_F(BatchTest, AnUnstorableNameFailsOnlyItsFile) {
    Serve("a.bin", "aaaa");
    Serve("c.bin", "cccc");
    // One character over 255, the usual limit for a single file name.
    const std::string longName(256, 'n');
    std::string answer = Answer();
    // The answer ends in "]}", so two characters from the end is just inside the array and the new
    // entry becomes its last. It goes in as text, bypassing Serve, because the downloader must not
    // be asked for it.
    answer.insert(answer.size() - 2,
                  R"(,{"path":"/d/)" + longName + R"(","modified_date":1,"size":4,"crc":1})");
    FileListStore store;
    store.Reset(context);
    // The name is accepted into the list, so the refusal tested below is the batch's doing.
    ASSERT_EQ(store.ParseFileList(answer, kKindMap), 3);
    for (int run = 0; run < 2; ++run) {
        g_requests.clear();
        const auto events = Run(store);
        // Both runs must report the same three results, although a.bin and c.bin are already on
        // disk in the second. The refused file comes last because it was listed last.
        EXPECT_EQ(FileResults(events), (std::vector<std::pair<uint64_t, std::string>>{
                                           {DL_OK, "a.bin"}, {DL_OK, "c.bin"}, {DL_ERR_REFUSED, longName}}));
        EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
        for (const auto& r : g_requests)
            EXPECT_NE(r.first, longName);
    }
}

// A write error concerns the whole batch, not one file: it ends there, the request for c.bin is
// not made, and the last event is the error instead of DL_EVT_BATCH_DONE.
TEST_F(BatchTest, FailedTransferEndsPausedWithItsMessage) {
    Serve("a.bin", "aaaa");
    Serve("b.bin", "bbbb", DL_ERR_WRITE);
    Serve("c.bin", "cccc");
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindMap);
    const auto events = Run(store);
    auto it =
        std::find_if(events.begin(), events.end(), [](const Event& e) { return e.code == DL_EVT_ERROR; });
    ASSERT_NE(it, events.end());
    // Event values are unsigned, so the cast brings back the sign of the error code. The text is
    // the path as listed, not the bare name.
    EXPECT_EQ(static_cast<int32_t>(it->value), DL_ERR_WRITE);
    EXPECT_EQ(it->text, "/d/b.bin");
    EXPECT_EQ(events.back().code, DL_EVT_ERROR);
    EXPECT_EQ(g_requests.size(), 2u);
    EXPECT_EQ(DownloadPaused.load(), 1);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kPaused);
    // The write hook belongs to a completed batch, so it must not have run.
    EXPECT_EQ(g_written, 0);
    const auto messages = dltest::MessageLog::Take();
    // Fatal, because the next line reads the first message. The text it looks for says that the
    // file download failed.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("파일 다운로드에 실패하였습니다."), std::string::npos);
}

// A file the server does not have fails alone: the files after it come down, the batch ends as
// finished (the check after it names the missing file), and nobody is told "try again later".
TEST_F(BatchTest, AFileTheServerDoesNotHaveFailsAlone) {
    Serve("a.bin", "aaaa");
    Serve("b.bin", "bbbb", DL_ERR_NOT_FOUND);
    Serve("c.bin", "cccc");
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindMap);
    const auto events = Run(store);
    // The cast keeps the expected code to 32 bits. A negative int converted straight to uint64_t
    // would have its upper half filled with ones and would not match.
    EXPECT_EQ(FileResults(events),
              (std::vector<std::pair<uint64_t, std::string>>{
                  {DL_OK, "a.bin"}, {static_cast<uint32_t>(DL_ERR_NOT_FOUND), "b.bin"}, {DL_OK, "c.bin"}}));
    EXPECT_TRUE(
        std::none_of(events.begin(), events.end(), [](const Event& e) { return e.code == DL_EVT_ERROR; }));
    EXPECT_EQ(g_requests.size(), 3u);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kCompleted);
    EXPECT_TRUE(dltest::MessageLog::Take().empty());
}

TEST_F(BatchTest, PauseDuringThirdFileThenResume) {
    Serve("1.bin", dltest::Pattern(100, 1));
    Serve("2.bin", dltest::Pattern(100, 2));
    // Stops after 40 of 100 bytes, leaving a partial file for the second run.
    Serve("3.bin", dltest::Pattern(100, 3), DL_OK, 40);
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindMap);
    auto events = Run(store);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kPaused);
    EXPECT_EQ(DownloadPaused.load(), 1);

    // Lifts the pause but keeps the content, so the same file can now be finished.
    g_served["3.bin"].pauseAfter = 0;
    g_requests.clear();
    // Starts while DownloadPaused is still 1 from the first run; resuming needs no reset by the
    // caller. The single request proves that the two finished files were skipped.
    events = Run(store);
    ASSERT_EQ(g_requests.size(), 1u);
    EXPECT_EQ(g_requests[0], (std::pair<std::string, uint64_t>{"3.bin", 40}));
    // Compares the whole file, so a wrong join between the first 40 bytes and the other 60 would
    // show.
    EXPECT_EQ(dltest::ReadFile(folder + "/d/3.bin"), dltest::Pattern(100, 3));
    EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kCompleted);
}

TEST(BatchRequest, PathIsEncodedIntoTheQuery) {
    FileEntry e{};
    std::snprintf(e.path, sizeof e.path, "%s", "dir/a b&c#d.bin");
    e.kind = kKindFirmware;
    // The missing leading slash is added and slashes stay as they are, while space, & and # are
    // escaped. Left raw, & would begin another query parameter and # would cut the query off.
    EXPECT_EQ(DownloadRequestPath("42", e),
              "update/v1/updates/42/firmware/files/downloads?path=/dir/a%20b%26c%23d.bin");
    e.kind = kKindMap;
    std::snprintf(e.path, sizeof e.path, "%s", "\\x.bin");
    // A leading backslash already counts as a separator, so no slash is put before it, and it is
    // escaped as %5C. The kind selects the map or firmware part of the path.
    EXPECT_EQ(DownloadRequestPath("42", e), "update/v1/updates/42/map/files/downloads?path=%5Cx.bin");
}

namespace {
// Blocks until a stop request arrives, as a transfer between two chunks would.
class StoppableDownloader : public UI_HTTP_Downloader {
  public:
    int Download(std::string_view, std::string_view, uint64_t, bool) override {
        // Tells the test that the worker is now inside a transfer. The loop after it ends only on
        // a stop request, so a test using this class has to make one.
        SendDownloadEvent(DL_EVT_BYTES, 0);
        while (DownloadState.load() != kStateStopRequested)
            std::this_thread::yield();
        return DL_ERR_STOPPED;
    }
};
std::unique_ptr<UI_HTTP_Downloader> MakeStoppable() {
    return std::make_unique<StoppableDownloader>();
}
// Atomic because the event hook sets it while the test thread is spinning on it.
std::atomic<bool> g_transferStarted{false};
} // namespace

TEST_F(BatchTest, StopEndsTheWorkerAndLaterStartsRunAlone) {
    SetDownloaderFactory(&MakeStoppable);
    Serve("a.bin", "aaaa");
    FileListStore store;
    store.Reset(context);
    store.ParseFileList(Answer(), kKindMap);
    g_transferStarted = false;
    // Set before the batch starts; otherwise the one DL_EVT_BYTES could pass unseen and the wait
    // below would not end.
    EventRecorder::SetHook([](const Event& e) {
        if (e.code == DL_EVT_BYTES)
            g_transferStarted = true;
    });
    // Fatal for the same reason: without a running batch the flag would stay false.
    ASSERT_TRUE(StartDownloadBatch(store, store.VehicleFolder(), service::CurrentServiceEndpoint()));
    while (!g_transferStarted)
        std::this_thread::yield();
    EXPECT_FALSE(StartDownloadBatch(store, store.VehicleFolder(),
                                    service::CurrentServiceEndpoint())); // one batch at a time
    UI_StopDownload();
    // A wait of 0 succeeds because UI_StopDownload returns after the worker has ended, with the
    // state back at idle.
    EXPECT_TRUE(WaitDownloadBatch(0));
    EXPECT_EQ(DownloadState.load(), kStateIdle);
    EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kStopped);
    // Drops the stopped batch's events so that Run returns those of the second batch alone.
    EventRecorder::Take();

    // Swapped only once the first worker is gone. The store is used again as it is, which shows
    // that a stopped batch leaves it fit for another start.
    SetDownloaderFactory(&MakeFake);
    EventRecorder::SetHook(nullptr);
    const auto events = Run(store);
    EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
}
