// The download batch with the real downloader against the reference update server, one row per
// scenario: one lane or four, a clean run, a cut connection, a full disk, a server that ignores
// ranges and a slow link. A run that ends early ends once (one error, one message) and the next
// run completes every file, whose CRC the transfer computed while writing it.
#include "DownloadTestSupport.h"
#include "download/CCachedCRCChecker.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/FileListStore.h"
#include "download/ListPath.h"
#include "platform/Files.h"
#include "service/UpdateFacts.h"
#include "tools/update-server/UpdateServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace download;
using dltest::Event;
using dltest::EventRecorder;
using dltest::TempDir;

namespace {

// One batch is 12 * 100000 = 1200000 bytes of content. The disk-full rows pass 250000, well below
// that total, so raising or lowering these two constants means checking those rows and the cut in
// CutOne again.
constexpr int kFiles = 12;
constexpr size_t kSize = 100000;

std::string Name(int i) {
    return "f" + std::to_string(i) + ".bin";
}
// The second argument differs per file, from 40 for f0.bin to 51 for f11.bin, so content stored
// under the wrong name shows up in the final comparison. SetUp, List and the checks each call this
// again instead of sharing a copy, which relies on equal arguments giving equal bytes.
std::string Content(int i) {
    return dltest::Pattern(kSize, 40 + i);
}

// The fields down to partialFiles set up the first run, and the four after them say how that run
// must end. The second run has no fields of its own: it is expected to complete in each row that
// needs one.
struct Scenario {
    const char* name;
    int lanes;
    // An empty function means a server with default options. Runs tests for it first, because
    // calling an empty std::function throws.
    std::function<void(updateserver::ServerOptions&)> faults;
    uint64_t diskFullAfter; // 0: the disk has room
    bool partialFiles;      // every file is on disk in part before the run
    BatchOutcome outcome;
    int errors;   // DL_EVT_ERROR
    int messages; // message boxes
    int paused;   // DL_EVT_PAUSED
};

int Count(const std::vector<Event>& events, int code) {
    return static_cast<int>(
        std::count_if(events.begin(), events.end(), [code](const Event& e) { return e.code == code; }));
}

// GoogleTest builds a new fixture for each row, so folder and server start fresh, while the
// download state, the endpoint, the write fault and the facts are shared by the whole process and
// have to be set or put back here. The server is declared after dir and therefore destroyed before
// the folder it serves from.
class BatchServerTest : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        // The 7 and map in this path have to agree with the updateId set in StartServer and with
        // kKindMap in List; change one alone and the requests no longer lead to these files.
        for (int i = 0; i < kFiles; ++i)
            dltest::WriteFile(dir / ("content/updates/7/map/" + Name(i)), Content(i));
        dltest::WriteFile(dir / "content/catalogue.json", "{\"models\":[]}");
        EventRecorder::Install();
        dltest::MessageLog::Install();
        // Both values are global and may still hold what the previous row left, for instance a
        // pause after a failed run.
        DownloadState.store(kStateIdle);
        DownloadPaused.store(0);
        context = dltest::VehicleContext(dir);
    }
    // GoogleTest calls this even when a fatal assertion left the test body early. The batch is
    // stopped before the server, so no transfer is under way when the server goes, and the lane
    // count returns to 1 because later tests read the same endpoint.
    void TearDown() override {
        platform::InjectWriteFault(platform::kOk, 0);
        UI_StopDownload();
        server.Stop();
        dltest::EditEndpoint([](service::ServiceEndpoint& e) { e.parallelDownloads = 1; });
    }
    // Starts the server over this fixture's content and points the shared endpoint at it. The
    // order matters: the port is read back from the running server, so the endpoint can be filled
    // in only after Start. A failed start is a fatal failure that returns from here, leaving
    // endpoint and update id as they were.
    void StartServer(const updateserver::ServerOptions& faults, int lanes) {
        updateserver::ServerOptions options = faults;
        options.content = dir / "content";
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        dltest::EditEndpoint([&](service::ServiceEndpoint& e) {
            e.host = "127.0.0.1:" + std::to_string(server.Port());
            e.scheme = "http";
            e.parallelDownloads = lanes;
        });
        // The lock is held until the function returns, so code added below must not take the same
        // mutex again.
        std::lock_guard lock(service::Facts().mutex);
        service::Facts().latest.updateId = "7";
    }
    // Rebuilds the list from nothing, so it can be called again before the second batch. Size and
    // CRC are derived from Content, the same source SetUp writes to the server's folder, so an
    // undamaged transfer matches its entry.
    void List(FileListStore& store) {
        std::vector<dltest::ListedFile> listed;
        for (int i = 0; i < kFiles; ++i)
            listed.push_back({"/" + Name(i), kSize, dltest::Crc(Content(i))});
        store.Reset(context);
        store.ParseFileList(dltest::FileListAnswer(listed), kKindMap);
    }
    TempDir dir;
    FileListContext context;
    updateserver::UpdateServer server;
};

} // namespace

// Each row goes through one batch under its fault, then, if that batch was meant to end early, a
// second one against a server without faults. The checks at the end are common to both ways
// through and look at the last batch and at the files on disk.
TEST_P(BatchServerTest, Runs) {
    const Scenario& s = GetParam();
    updateserver::ServerOptions faults;
    if (s.faults)
        s.faults(faults);
    StartServer(faults, s.lanes);
    // The lengths differ on purpose: f0.bin has 1000 bytes and f11.bin has 12000, all short of
    // 100000, so each file has its own resume offset. The bytes are a true prefix of the content.
    // Were a full answer appended to f0.bin's part, the file would have 101000 bytes and fail the
    // comparison below.
    if (s.partialFiles) {
        for (int i = 0; i < kFiles; ++i)
            dltest::WriteFile(dir / ("D/F/" + Name(i)), Content(i).substr(0, 1000 * (i + 1)));
    }
    FileListStore store;
    List(store);
    // Armed after the test has written its own files and built the list, so the fault is left for
    // the batch to meet.
    if (s.diskFullAfter)
        platform::InjectWriteFault(platform::kDiskFull, s.diskFullAfter);
    auto events = dltest::RunBatch(store, 60000);
    // Cleared before the checks and before the second batch, which needs a disk that takes its
    // writes.
    platform::InjectWriteFault(platform::kOk, 0);
    EXPECT_EQ(LastBatchOutcome(), s.outcome);
    EXPECT_EQ(Count(events, DL_EVT_ERROR), s.errors);
    EXPECT_EQ(static_cast<int>(dltest::MessageLog::Take().size()), s.messages);
    EXPECT_EQ(Count(events, DL_EVT_PAUSED), s.paused);

    if (s.outcome != BatchOutcome::kCompleted) {
        // The fault was once: the next batch resumes what the first one left and completes.
        server.Stop();
        // Empty options mean no fault. The restarted server may listen on another port, which
        // StartServer writes into the endpoint again.
        StartServer({}, s.lanes);
        DownloadState.store(kStateIdle);
        List(store);
        // Replaces the events of the first run, so the checks below judge the run that completed
        // and not the one that was cut short.
        events = dltest::RunBatch(store, 60000);
        EXPECT_EQ(LastBatchOutcome(), BatchOutcome::kCompleted);
    }
    EXPECT_EQ(events.back().code, DL_EVT_BATCH_DONE);
    for (const Event& e : events) {
        if (e.code == DL_EVT_FILE_DONE) {
            EXPECT_EQ(e.value, uint64_t{DL_OK}) << e.text;
        }
    }
    // Covers files finished in the first run as well as those fetched or resumed in the second.
    // EXPECT_TRUE on the comparison, unlike EXPECT_EQ, keeps 100000 bytes of content out of the
    // failure message.
    for (int i = 0; i < kFiles; ++i) {
        EXPECT_TRUE(dltest::ReadFile(dir / ("D/F/" + Name(i))) == Content(i)) << Name(i);
        CCachedCRCChecker::Entry entry;
        // The key must be built as the batch stores it: vehicle folder joined with the listed
        // path, leading slash included, under the same kind. The assertion is fatal because entry
        // holds nothing worth comparing when the lookup fails.
        ASSERT_TRUE(
            CrcCache().Lookup(JoinVehiclePath(store.VehicleFolder(), "/" + Name(i)), kKindMap, &entry))
            << Name(i);
        EXPECT_EQ(entry.crc, dltest::Crc(Content(i))) << Name(i);
    }
}

namespace {
// Among f0.bin to f11.bin, "f3" occurs in one name only, whereas "f1" would also fit f10.bin and
// f11.bin. The cut at 30000 lies below the file size of 100000, so the transfer is broken off part
// way.
auto CutOne = [](updateserver::ServerOptions& o) {
    o.cutAfter = 30000;
    o.faultPath = "f3";
    o.faultTimes = 1;
};
// Matters only to a transfer that asks to resume, which is why its row also sets partialFiles.
auto IgnoreRanges = [](updateserver::ServerOptions& o) { o.ignoreRanges = true; };
// Delays answers without failing any, so its row expects the same result as a clean run.
auto SlowLink = [](updateserver::ServerOptions& o) { o.latencyMs = 100; };
} // namespace

// Fault rows come in pairs, one lane and four, with the same expected counts of one error, one
// message and one pause. With four lanes several transfers can run into the full disk, yet the
// batch must still report it once.
INSTANTIATE_TEST_SUITE_P(Batch, BatchServerTest,
                         ::testing::Values(Scenario{.name = "one lane",
                                                    .lanes = 1,
                                                    .faults = nullptr,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kCompleted,
                                                    .errors = 0,
                                                    .messages = 0,
                                                    .paused = 0},
                                           Scenario{.name = "four lanes",
                                                    .lanes = 4,
                                                    .faults = nullptr,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kCompleted,
                                                    .errors = 0,
                                                    .messages = 0,
                                                    .paused = 0},
                                           Scenario{.name = "four lanes resume",
                                                    .lanes = 4,
                                                    .faults = nullptr,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = true,
                                                    .outcome = BatchOutcome::kCompleted,
                                                    .errors = 0,
                                                    .messages = 0,
                                                    .paused = 0},
                                           Scenario{.name = "four lanes, ranges ignored",
                                                    .lanes = 4,
                                                    .faults = IgnoreRanges,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = true,
                                                    .outcome = BatchOutcome::kCompleted,
                                                    .errors = 0,
                                                    .messages = 0,
                                                    .paused = 0},
                                           Scenario{.name = "four lanes, slow link",
                                                    .lanes = 4,
                                                    .faults = SlowLink,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kCompleted,
                                                    .errors = 0,
                                                    .messages = 0,
                                                    .paused = 0},
                                           Scenario{.name = "one lane, cut connection",
                                                    .lanes = 1,
                                                    .faults = CutOne,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kPaused,
                                                    .errors = 1,
                                                    .messages = 1,
                                                    .paused = 1},
                                           Scenario{.name = "four lanes, cut connection",
                                                    .lanes = 4,
                                                    .faults = CutOne,
                                                    .diskFullAfter = 0,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kPaused,
                                                    .errors = 1,
                                                    .messages = 1,
                                                    .paused = 1},
                                           Scenario{.name = "one lane, disk full",
                                                    .lanes = 1,
                                                    .faults = nullptr,
                                                    .diskFullAfter = 250000,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kPaused,
                                                    .errors = 1,
                                                    .messages = 1,
                                                    .paused = 1},
                                           Scenario{.name = "four lanes, disk full",
                                                    .lanes = 4,
                                                    .faults = nullptr,
                                                    .diskFullAfter = 250000,
                                                    .partialFiles = false,
                                                    .outcome = BatchOutcome::kPaused,
                                                    .errors = 1,
                                                    .messages = 1,
                                                    .paused = 1}),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique. "four lanes, cut connection" becomes
                             // four_lanes__cut_connection, so two rows must not differ in
                             // punctuation alone.
                             std::string name = info.param.name;
                             // The cast is needed because isalnum is undefined for a negative
                             // char.
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });
