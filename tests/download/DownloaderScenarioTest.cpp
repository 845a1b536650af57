// The downloader against the reference update server and its fault injection. Every scenario is
// one row of the table: the server's faults, the local file before, the result, the file after.
#include "DownloadTestSupport.h"
#include "app/AppState.h"
#include "app/Settings.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/UI_HTTP_Downloader.h"
#include "platform/Files.h"
#include "tools/update-server/UpdateServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using namespace download;
using dltest::Event;
using dltest::EventRecorder;
using dltest::TempDir;

namespace {

constexpr size_t kFileSize = 100000;
// Built before main runs. Pattern uses no globals, so the order in which the source files are
// initialized does not matter.
const std::string kContent = dltest::Pattern(kFileSize, 99);

enum class After { kComplete, kUntouched, kEmpty, kPrefixOfContent };
// The garbage is a run of the letter z, so any stretch of it left in a finished file makes the
// comparison with kContent fail.
enum class Local { kNone, kPrefix1000, kGarbageFull, kGarbageLonger, kGarbagePrefix };

// The last two members have defaults, so only a row that tests the deadline needs to name them.
struct Scenario {
    const char* name;
    // Null for a server without faults.
    std::function<void(updateserver::ServerOptions&)> faults;
    Local local;
    // The size the downloader is told, which may differ from what the server holds.
    uint64_t expectedSize;
    int result;
    After after;
    int messages;     // message boxes shown
    bool pausedEvent; // DL_EVT_PAUSED sent
    int stateAt;      // DL_EVT_FILE_BEGIN count at which the hook sets DownloadState (0: never)
    int stateToSet;
    // In bytes per second. The expected size divided by this, plus the grace, gives the time a
    // file may take.
    uint64_t floorSpeed = app::kDefaultMinDownloadSpeed; // MIN_DOWNLOAD_SPEED
    long deadlineGrace = 60;                             // seconds
};

// kNone also gives an empty string, so the caller must look at the enum to tell a missing file
// from an empty one.
std::string LocalBefore(Local local) {
    switch (local) {
    case Local::kNone:
        return {};
    case Local::kPrefix1000:
        return kContent.substr(0, 1000);
    case Local::kGarbageFull:
        return std::string(kFileSize, 'z');
    case Local::kGarbageLonger:
        return std::string(kFileSize + 10, 'z');
    case Local::kGarbagePrefix:
        return std::string(3000, 'z');
    }
    return {};
}

// The hook is a bare function pointer and cannot capture, so its settings and its counter are
// globals.
int g_hookAt = 0, g_hookState = 0, g_fileBegins = 0;
void StateHook(const Event& e) {
    // The count goes up only for DL_EVT_FILE_BEGIN, because the right side is not evaluated for
    // other events. Comparing for equality sets the state once, and a g_hookAt of 0 never matches.
    if (e.code == DL_EVT_FILE_BEGIN && ++g_fileBegins == g_hookAt)
        DownloadState.store(g_hookState);
}

// Runs a server over files in the test's folder and points the global endpoint at it. It must
// exist before the download starts, since Fetch copies the endpoint then. The destructor stops the
// server but leaves the endpoint as it is, so a later test has to set its own.
class ServerFixture {
  public:
    explicit ServerFixture(const TempDir& dir, const updateserver::ServerOptions& faults) {
        dltest::WriteFile(dir / "content/catalogue.json", "{\"models\":[]}");
        dltest::WriteFile(dir / "content/updates/7/map/data/file.bin", kContent);
        dltest::WriteFile(dir / "content/updates/7/map/data/has404.bin", "abc 404 Not Found def");
        // The caller's faults are copied, and the content folder and port are then set here
        // whatever the caller gave.
        updateserver::ServerOptions options = faults;
        options.content = dir / "content";
        // With port 0 the system picks a free port, so test runs side by side do not collide; the
        // real number is read from Port() after the start.
        options.port = 0;
        std::string error;
        m_ok = m_server.Start(options, error);
        // A constructor cannot use a fatal assertion, so after a failed start the test goes on and
        // its downloads fail too.
        EXPECT_TRUE(m_ok) << error;
        dltest::EditEndpoint([this](service::ServiceEndpoint& e) {
            e.host = "127.0.0.1:" + std::to_string(m_server.Port());
            e.scheme = "http";
        });
    }
    ~ServerFixture() { m_server.Stop(); }

  private:
    updateserver::UpdateServer m_server;
    bool m_ok = false;
};

// The server finds this under its content folder as updates/7/map/data/file.bin, the file
// ServerFixture writes.
const char kRequest[] = "update/v1/updates/7/map/files/downloads?path=/data/file.bin";

struct Fetched {
    int result;
    bool crcKnown; // the downloader's running CRC of the file
    uint32_t crc;
    uint64_t crcSize;
};

// As the batch fetches a listed file: its size is exact, and it has a deadline.
Fetched Fetch(const std::string& local, uint64_t expectedSize, const char* request = kRequest) {
    // Each fetch has a new downloader, so a second try can resume only from what the first left on
    // disk.
    UI_HTTP_Downloader d;
    d.SetEndpoint(service::CurrentServiceEndpoint());
    d.SetListedSize(true);
    // Zeroed first, so crc and crcSize are defined even when no sum is offered; they mean
    // something only if crcKnown is true.
    Fetched f{};
    f.result = d.Download(request, local, expectedSize, true);
    f.crcKnown = d.TransferCrc(&f.crc, &f.crcSize);
    return f;
}

int RunDownload(const std::string& local, uint64_t expectedSize, const char* request = kRequest) {
    return Fetch(local, expectedSize, request).result;
}

// The event lists, the download state, the hook, the write fault and the speed limits are shared
// by the whole process. SetUp and TearDown reset them so that one row cannot affect the next.
class ScenarioTest : public ::testing::TestWithParam<Scenario> {
  protected:
    void SetUp() override {
        EventRecorder::Install();
        dltest::MessageLog::Install();
        DownloadState.store(kStateIdle);
        // The hook counts from here, so a row with stateAt 1 acts on its own first event and not
        // on one of an earlier row.
        g_fileBegins = 0;
    }
    // This runs even after a fatal assertion has left the test body early, which is why the
    // settings are put back here and not at the end of the test.
    void TearDown() override {
        EventRecorder::SetHook(nullptr);
        platform::InjectWriteFault(platform::kOk, 0);
        DownloadState.store(kStateIdle);
        dltest::EditEndpoint(
            [](service::ServiceEndpoint& e) { e.minDownloadSpeed = app::kDefaultMinDownloadSpeed; });
        SetTransferDeadlineGrace(60);
    }
};

} // namespace

TEST_P(ScenarioTest, Runs) {
    const Scenario& s = GetParam();
    // Declared before the server and so destroyed after it: the server has stopped by the time its
    // content folder is removed.
    TempDir dir;
    updateserver::ServerOptions faults;
    // Calling an empty std::function throws, so rows without faults skip the call.
    if (s.faults)
        s.faults(faults);
    ServerFixture server(dir, faults);
    const std::string local = dir / "out/file.bin";
    const std::string before = LocalBefore(s.local);
    // Without a local file, the .keep file still creates the out folder, so the download finds its
    // folder but no file to resume.
    if (s.local != Local::kNone)
        dltest::WriteFile(local, before);
    else
        dltest::WriteFile(dir / "out/.keep", "");
    // The hook reads these two during the transfer, so they are set before the hook is installed,
    // and the hook before Fetch starts.
    g_hookAt = s.stateAt;
    g_hookState = s.stateToSet;
    dltest::EditEndpoint([&s](service::ServiceEndpoint& e) { e.minDownloadSpeed = s.floorSpeed; });
    SetTransferDeadlineGrace(s.deadlineGrace);
    EventRecorder::SetHook(s.stateAt ? &StateHook : nullptr);

    const Fetched fetched = Fetch(local, s.expectedSize);
    EXPECT_EQ(fetched.result, s.result);

    const std::string after = dltest::ReadFile(local);
    // The CRC computed while writing is the file's, whether it was resumed (the part on disk read
    // once) or started again from byte 0; it is offered only for a complete transfer.
    EXPECT_EQ(fetched.crcKnown, s.result == DL_OK);
    if (fetched.crcKnown) {
        EXPECT_EQ(fetched.crc, dltest::Crc(after));
        EXPECT_EQ(fetched.crcSize, after.size());
    }
    switch (s.after) {
    case After::kComplete:
        // The strings are compared inside EXPECT_TRUE so that a failure prints the size and not
        // 100000 bytes of data.
        EXPECT_TRUE(after == kContent) << "size " << after.size();
        break;
    case After::kUntouched:
        EXPECT_TRUE(after == before) << "size " << after.size();
        break;
    case After::kEmpty:
        EXPECT_TRUE(after.empty()) << "size " << after.size();
        break;
    case After::kPrefixOfContent:
        // A cut or paused transfer must have kept something, but not everything, and what it kept
        // must be the true beginning of the file, or a resume would build a broken one.
        EXPECT_GT(after.size(), 0u);
        EXPECT_LT(after.size(), kContent.size());
        EXPECT_TRUE(kContent.compare(0, after.size(), after) == 0);
        break;
    }
    const auto events = EventRecorder::Take();
    EXPECT_EQ(static_cast<int>(dltest::MessageLog::Take().size()), s.messages);
    const bool paused =
        std::any_of(events.begin(), events.end(), [](const Event& e) { return e.code == DL_EVT_PAUSED; });
    EXPECT_EQ(paused, s.pausedEvent);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().code, DL_EVT_BYTES); // 0 before connecting
    EXPECT_EQ(events.front().value, 0u);
}

// Leaves a prefix, since the file has 100000 bytes.
auto Cut = [](updateserver::ServerOptions& o) { o.cutAfter = 30000; };
auto IgnoreRanges = [](updateserver::ServerOptions& o) { o.ignoreRanges = true; };
auto NotFound = [](updateserver::ServerOptions& o) { o.notFound = true; };
auto NotFound200 = [](updateserver::ServerOptions& o) { o.notFound200 = true; };
auto Error500 = [](updateserver::ServerOptions& o) { o.error500 = true; };
// Half a second for the file, so the body is still under way when the hook asks for a pause or
// stop at the first DL_EVT_FILE_BEGIN.
auto Slow = [](updateserver::ServerOptions& o) { o.throttle = 200000; };
auto LongBody = [](updateserver::ServerOptions& o) { o.longBody = 5000; };
auto EndlessBody = [](updateserver::ServerOptions& o) { o.endlessBody = true; };
auto Trickle = [](updateserver::ServerOptions& o) { o.throttle = 1000; }; // 100 s for the file

// In the 416 row the local file has 100000 bytes and 100005 are expected, so the rest is asked for
// from byte 100000, where the server's file ends. The trickle row allows 1 s of grace plus 100000
// / 100000 = 1 s, and at 1000 bytes a second only about 2000 bytes have come by then.
// DL_EVT_PAUSED marks a failed transfer: a pause or stop that was asked for does not send it, and
// neither does a missing file.
INSTANTIATE_TEST_SUITE_P(
    Downloader, ScenarioTest,
    ::testing::Values(
        Scenario{.name = "fresh",
                 .faults = nullptr,
                 .local = Local::kNone,
                 .expectedSize = kFileSize,
                 .result = DL_OK,
                 .after = After::kComplete,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "resume",
                 .faults = nullptr,
                 .local = Local::kPrefix1000,
                 .expectedSize = kFileSize,
                 .result = DL_OK,
                 .after = After::kComplete,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "complete looking file fetched again",
                 .faults = nullptr,
                 .local = Local::kGarbageFull,
                 .expectedSize = kFileSize,
                 .result = DL_OK,
                 .after = After::kComplete,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "longer file started again",
                 .faults = nullptr,
                 .local = Local::kGarbageLonger,
                 .expectedSize = kFileSize,
                 .result = DL_OK,
                 .after = After::kComplete,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "server ignores the range",
                 .faults = IgnoreRanges,
                 .local = Local::kGarbagePrefix,
                 .expectedSize = kFileSize,
                 .result = DL_OK,
                 .after = After::kComplete,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "416 writes nothing",
                 .faults = nullptr,
                 .local = Local::kGarbageFull,
                 .expectedSize = kFileSize + 5,
                 .result = DL_ERR_CONNECT,
                 .after = After::kUntouched,
                 .messages = 1,
                 .pausedEvent = true,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "404 keeps the partial file",
                 .faults = NotFound,
                 .local = Local::kGarbagePrefix,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_NOT_FOUND,
                 .after = After::kUntouched,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "not-found page with 200",
                 .faults = NotFound200,
                 .local = Local::kGarbagePrefix,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_NOT_FOUND,
                 .after = After::kUntouched,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "500 writes nothing",
                 .faults = Error500,
                 .local = Local::kGarbagePrefix,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_CONNECT,
                 .after = After::kUntouched,
                 .messages = 1,
                 .pausedEvent = true,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "cut connection keeps a resumable prefix",
                 .faults = Cut,
                 .local = Local::kNone,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_CONNECT,
                 .after = After::kPrefixOfContent,
                 .messages = 1,
                 .pausedEvent = true,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "pause between chunks",
                 .faults = Slow,
                 .local = Local::kNone,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_PAUSED,
                 .after = After::kPrefixOfContent,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 1,
                 .stateToSet = kStatePauseRequested},
        Scenario{.name = "stop between chunks",
                 .faults = Slow,
                 .local = Local::kNone,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_STOPPED,
                 .after = After::kPrefixOfContent,
                 .messages = 0,
                 .pausedEvent = false,
                 .stateAt = 1,
                 .stateToSet = kStateStopRequested},
        // More than listed is never written, and nothing of it stays: the next try starts at 0.
        Scenario{.name = "body longer than listed",
                 .faults = LongBody,
                 .local = Local::kPrefix1000,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_TOO_LONG,
                 .after = After::kEmpty,
                 .messages = 0,
                 .pausedEvent = true,
                 .stateAt = 0,
                 .stateToSet = 0},
        Scenario{.name = "endless body",
                 .faults = EndlessBody,
                 .local = Local::kNone,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_TOO_LONG,
                 .after = After::kEmpty,
                 .messages = 0,
                 .pausedEvent = true,
                 .stateAt = 0,
                 .stateToSet = 0},
        // A trickle ends at the file's deadline (1 s grace + 1 s at the floor speed), resumable.
        Scenario{.name = "trickle passes the deadline",
                 .faults = Trickle,
                 .local = Local::kNone,
                 .expectedSize = kFileSize,
                 .result = DL_ERR_CONNECT,
                 .after = After::kPrefixOfContent,
                 .messages = 1,
                 .pausedEvent = true,
                 .stateAt = 0,
                 .stateToSet = 0,
                 .floorSpeed = kFileSize,
                 .deadlineGrace = 1}),
    [](const ::testing::TestParamInfo<Scenario>& info) {
        // Google Test accepts only letters, digits and underscores in a name, so "416 writes
        // nothing" becomes 416_writes_nothing. Names must still differ after this, so two rows may
        // not differ in punctuation alone.
        std::string name = info.param.name;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); },
            '_');
        return name;
    });

// Each test starts its own server as a local variable, which is gone before the folder held here.
// The download state is reset before a test, not after it, so a test may leave it changed.
class DownloaderEdges : public ::testing::Test {
  protected:
    void SetUp() override {
        EventRecorder::Install();
        dltest::MessageLog::Install();
        DownloadState.store(kStateIdle);
    }
    void TearDown() override { platform::InjectWriteFault(platform::kOk, 0); }
    TempDir dir;
};

TEST_F(DownloaderEdges, ResumeReportsOffsetAndAppends) {
    ServerFixture server(dir, {});
    const std::string local = dir / "file.bin";
    dltest::WriteFile(local, kContent.substr(0, 1000));
    ASSERT_EQ(RunDownload(local, kFileSize), DL_OK);
    const auto events = EventRecorder::Take();
    auto size =
        std::find_if(events.begin(), events.end(), [](const Event& e) { return e.code == DL_EVT_FILE_SIZE; });
    ASSERT_NE(size, events.end());
    // On a resume this event carries the offset the transfer continues from.
    EXPECT_EQ(size->value, 1000u);
    auto first = std::find_if(events.begin(), events.end(),
                              [](const Event& e) { return e.code == DL_EVT_FILE_BEGIN; });
    ASSERT_NE(first, events.end());
    // The value counts from the start of the file, not of this transfer: with 1000 bytes on disk,
    // the first report lies above 1000 and at most one step of 20480 further, at 21480.
    EXPECT_GT(first->value, 1000u);
    EXPECT_LE(first->value, 1000u + 20480u);
    EXPECT_EQ(first->text, "file.bin");
    EXPECT_EQ(DownloadState.load(), kStateIdle);
}

TEST_F(DownloaderEdges, CutThenResumeCompletes) {
    updateserver::ServerOptions faults;
    faults.cutAfter = 30000;
    // The fault applies to one request only, so the second download gets the rest uncut from the
    // same server.
    faults.faultTimes = 1;
    ServerFixture server(dir, faults);
    const std::string local = dir / "file.bin";
    EXPECT_EQ(RunDownload(local, kFileSize), DL_ERR_CONNECT);
    EXPECT_LT(dltest::ReadFile(local).size(), kFileSize);
    // The second try starts from idle, whatever state the first one left.
    DownloadState.store(kStateIdle);
    EXPECT_EQ(RunDownload(local, kFileSize), DL_OK);
    // Equal content shows that the two parts meet without a gap or an overlap.
    EXPECT_TRUE(dltest::ReadFile(local) == kContent);
}

// On a slow link what arrived is on the disk within about a second, not when a whole block has
// gathered: a run killed meanwhile resumes from there.
TEST_F(DownloaderEdges, WhatArrivesReachesTheDiskWithinASecond) {
    updateserver::ServerOptions slow;
    slow.throttle = 20000; // five seconds for the file
    ServerFixture server(dir, slow);
    const std::string local = dir / "file.bin";
    // The thread uses local and dir by reference and must be joined before they go. Until then no
    // ASSERT may be used, since returning with a running thread ends the whole program.
    std::thread transfer([&] { RunDownload(local, kFileSize); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    // file_size throws for a missing file, so a transfer that has written nothing yet counts as 0.
    const uintmax_t onDisk = std::filesystem::exists(local) ? std::filesystem::file_size(local) : 0;
    // Ends the transfer early, so the test need not wait out the full five seconds.
    DownloadState.store(kStatePauseRequested);
    transfer.join();
    // After 2.5 s about 50000 bytes have arrived. With the last second's share still in memory
    // some 30000 are on disk, so the bound of 20000 leaves room for a slow start.
    EXPECT_GE(onDisk, 20000u);
    EXPECT_LT(onDisk, kFileSize);
}

TEST_F(DownloaderEdges, DiskFullAndOtherWriteFaults) {
    ServerFixture server(dir, {});
    const std::string local = dir / "file.bin";
    // Writes fail once 50000 bytes have been written, which is in the middle of the file.
    platform::InjectWriteFault(platform::kDiskFull, 50000);
    EXPECT_EQ(RunDownload(local, kFileSize), DL_ERR_DISK_FULL);
    auto messages = dltest::MessageLog::Take();
    ASSERT_EQ(messages.size(), 1u);
    // The Korean text says that the disk is full, so the user is told the cause and not just that
    // the download failed.
    EXPECT_NE(messages[0].find("디스크가 가득 찼습니다"), std::string::npos);
    EXPECT_LE(dltest::ReadFile(local).size(), 50000u);

    // The partial file of the first run is still there, and this fault replaces the earlier one.
    // Any write error other than a full disk must give its own result code.
    platform::InjectWriteFault(platform::kWriteFault, 10);
    EXPECT_EQ(RunDownload(local, kFileSize), DL_ERR_WRITE);
    platform::InjectWriteFault(platform::kOk, 0);
}

// A partial file resumes only on the version of the file it came from: once the server's file has
// changed, the download starts again at byte 0 rather than put the new end on the old beginning.
TEST_F(DownloaderEdges, APartialFileOfAnotherVersionStartsAgain) {
    constexpr size_t kBig = 3 << 20; // large enough to keep a resume record
    const char* request = "update/v1/updates/7/map/files/downloads?path=/data/big.bin";
    const std::string local = dir / "big.bin";
    // Each call puts a version of the file on a new server, so only the local file and its .resume
    // record carry over from one call to the next.
    const auto fetch = [&](const std::string& content, int64_t cutAfter) {
        dltest::WriteFile(dir / "content/updates/7/map/data/big.bin", content);
        updateserver::ServerOptions options;
        options.cutAfter = cutAfter;
        ServerFixture server(dir, options);
        // Drops the events of the call before, so that resumedAt sees only those of this download.
        EventRecorder::Take();
        return RunDownload(local, kBig, request);
    };
    // Gives the offset reported by the latest fetch, or 0 if there was none. It empties the event
    // list, so it can be asked only once per fetch.
    const auto resumedAt = [] {
        for (const Event& e : EventRecorder::Take())
            if (e.code == DL_EVT_FILE_SIZE)
                return e.value;
        return uint64_t{0};
    };
    // The connection is cut after 1 MiB of 3, which leaves a partial file with its record.
    ASSERT_EQ(fetch(std::string(kBig, 'a'), 1 << 20), DL_ERR_CONNECT);
    EXPECT_TRUE(dltest::Exists(local + ".resume"));
    ASSERT_EQ(fetch(std::string(kBig, 'a'), 1 << 20), DL_ERR_CONNECT); // the same file: resumed
    EXPECT_EQ(resumedAt(), 1u << 20);
    // Two tries of 1 MiB each have been joined, so 2 MiB are on disk.
    EXPECT_TRUE(dltest::ReadFile(local) == std::string(2 << 20, 'a'));
    // The local file holds 2 MiB of the letter a at this point; resuming would leave them in front
    // of the new content. The cut of -1 means none, so this download runs to its end.
    ASSERT_EQ(fetch(std::string(kBig, 'b'), -1), DL_OK); // changed on the server: from byte 0
    EXPECT_EQ(resumedAt(), 0u);
    EXPECT_TRUE(dltest::ReadFile(local) == std::string(kBig, 'b'));
    // The record serves only to resume, so it goes once the file is complete.
    EXPECT_FALSE(dltest::Exists(local + ".resume"));
}

// An answer of exactly the listed size is the file, even when its bytes read like an error page;
// the same page in place of a file of another size is no file (the not-found-200 scenario).
TEST_F(DownloaderEdges, NotFoundTextInsideTheDataIsData) {
    ServerFixture server(dir, {});
    // The text is exactly 21 bytes long, and Fetch declares the size as listed, so the length
    // decides and not the words.
    EXPECT_EQ(
        RunDownload(dir / "has404.bin", 21, "update/v1/updates/7/map/files/downloads?path=/data/has404.bin"),
        DL_OK);
    EXPECT_EQ(dltest::ReadFile(dir / "has404.bin"), "abc 404 Not Found def");
}

TEST_F(DownloaderEdges, ServerDownShowsConnectionMessage) {
    dltest::EditEndpoint([](service::ServiceEndpoint& e) {
        // No test server listens on port 1, so the connection itself fails.
        e.host = "127.0.0.1:1";
        e.scheme = "http";
    });
    // Set to running and not idle, so that a state left alone can be told from one reset to idle.
    DownloadState.store(kStateRunning);
    EXPECT_EQ(RunDownload(dir / "x.bin", 10), DL_ERR_CONNECT);
    EXPECT_EQ(dltest::MessageLog::Take().size(), 1u);
    const auto codes = EventRecorder::Codes(EventRecorder::Take());
    // The whole list is compared: no size and no file event may come when no answer was received.
    EXPECT_EQ(codes, (std::vector<int>{DL_EVT_BYTES, DL_EVT_PAUSED}));
    EXPECT_EQ(DownloadState.load(), kStateRunning); // a connect failure leaves the state as it was
    DownloadState.store(kStateIdle);
}

// Downloads go straight to the server like the service calls: a proxy named by the environment
// (here one that answers nothing) is not used.
TEST_F(DownloaderEdges, EnvironmentProxyIsNotUsed) {
    ServerFixture server(dir, {});
    const char* names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
    // Programs differ in which spelling they read, so both the lower and the upper case names are
    // set.
    for (const char* name : names)
        setenv(name, "http://127.0.0.1:1", 1);
    // The result is kept and checked only after the variables are removed, so that a failure
    // cannot leave them set for later tests.
    const int result = RunDownload(dir / "file.bin", kFileSize);
    for (const char* name : names)
        unsetenv(name);
    EXPECT_EQ(result, DL_OK);
    EXPECT_TRUE(dltest::ReadFile(dir / "file.bin") == kContent);
}
