// Copying an update onto a declared card: every event, nested folders, empty files, overwriting,
// time stamps, bad entries, a card pulled out, a full card, quitting, and StopAllWorkers. The
// records appear only after a copy in which every file was copied and checked.
#include "MediaTestSupport.h"
#include "app/Settings.h"
#include "base/Clock.h"
#include "base/PathRules.h"
#include "download/CCachedCRCChecker.h"
#include "download/Crc32.h"
#include "download/FileEntry.h"
#include "media/InstallWorker.h"
#include "media/MediaSeams.h"
#include "platform/Files.h"
#include "platform/Format.h"
#include "service/UpdateFacts.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace mediatest;

namespace {

const char* const kFirmware = "ALDER.01.02.03.04.STD";
constexpr uint32_t kEmptyGood = 0xFFFFFFFFu;
constexpr uint32_t kLarge = 1u << 20; // from this size on a file is flushed as soon as it is copied

std::mutex g_bytesMutex;
std::vector<uint64_t> g_bytes;
void RecordBytes(uint64_t transferred) {
    std::lock_guard lock(g_bytesMutex);
    g_bytes.push_back(transferred);
}

// State shared with the event hooks, which run on the worker thread.
std::atomic<int> g_doneCount{0};
std::atomic<bool> g_recordSeenEarly{false};
std::atomic<bool> g_hookStarted{false};
std::atomic<bool> g_hookRelease{false};
std::string g_card;
std::string g_cardAway;

void WaitUntil(const std::atomic<bool>& flag) {
    for (int i = 0; i < 1000 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class InstallTest : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        m_card = DeclareCard('E', "card");
        g_card = m_card.string();
        g_cardAway = (Tmp() / "card-pulled-out").string();
        m_source = Tmp() / "Download/ALDER";
        fs::create_directories(m_source);
        service::Facts().firmwareVersion = kFirmware;
        // The copy's own events and checks; the read-back after it has its rows in HostileMediumTest
        // (here only where the download folder is at fault).
        app::AppSettings().verifyAfterCopy = false;
        g_doneCount = 0;
        g_recordSeenEarly = false;
        g_hookStarted = false;
        g_hookRelease = false;
        std::lock_guard lock(g_bytesMutex);
        g_bytes.clear();
    }

    // Writes the files below the download folder and lists them in the given order.
    std::vector<media::InstallEntry> Source(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<media::InstallEntry> list;
        for (const auto& [relative, content] : files) {
            std::string host = relative;
            for (char& c : host)
                c = c == '\\' ? '/' : c;
            WriteFile(m_source / host.substr(1), content);
            list.push_back({relative, content.size()});
        }
        return list;
    }
    // The outcome the worker handed over (one per run).
    media::InstallOutcome Run(const std::vector<media::InstallEntry>& list,
                              const std::string& target = "E:\\") {
        Seams().outcomes.clear();
        EXPECT_TRUE(media::StartInstall(
            RecordedCopy(list, m_source.string(), target, app::AppSettings().verifyAfterCopy)));
        EXPECT_TRUE(media::InstallWorkerSlot().WaitFor(20000));
        const std::vector<media::InstallOutcome> handed = Seams().Outcomes<media::InstallOutcome>();
        EXPECT_EQ(handed.size(), 1u);
        return handed.empty() ? media::InstallOutcome{} : handed.back();
    }
    // "path:why" of every file that is not on the medium.
    static std::vector<std::string> Failed(const media::InstallOutcome& outcome) {
        std::vector<std::string> out;
        for (const media::FailedCopy& f : outcome.failed)
            out.push_back(f.relativePath + ":" + std::to_string(static_cast<int>(f.why)));
        return out;
    }
    bool HasRecords() const { return fs::exists(m_card / "swversion/swversion.info"); }
    void PutOldRecords() {
        WriteFile(m_card / "swversion/swversion.info", "OLD.1.2.3.4.X");
        WriteFile(m_card / "swversion/sdversion.info", "OLD.1.2.3.4.X");
    }
    std::vector<uint32_t> DoneValues() {
        std::vector<uint32_t> values;
        std::lock_guard lock(Seams().mutex);
        for (const CopyEventRecord& e : Seams().events) {
            if (e.event == media::CP_EVT_FILE_DONE)
                values.push_back(e.value);
        }
        return values;
    }
    fs::path m_card, m_source;
};

void CheckNoRecordYet(const CopyEventRecord& e) {
    if (e.event == media::CP_EVT_FILE_DONE && fs::exists(fs::path(g_card) / "swversion/swversion.info"))
        g_recordSeenEarly = true;
}

TEST_F(InstallTest, CopiesEveryFileAndWritesTheRecordsLast) {
    PutOldRecords();
    WriteFile(m_card / "NAVI/ZQ/DATA/KOR/map_version.set", std::string(5000, 'o')); // an older, longer file
    const std::string big(2621440, 'b');
    const auto list = Source({{"\\NAVI\\ZQ\\DATA\\KOR\\map_version.set", R"({"map_data_version":"M2"})"},
                              {"\\NAVI\\ZQ\\DATA\\KOR\\big.dat", big},
                              {"\\VRANO_Navi.apk", ""},
                              {"\\vr2_6\\a\\b\\c\\d.bin", "deep"}});
    fs::last_write_time(m_source / "vr2_6/a/b/c/d.bin",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    SetEventHook(CheckNoRecordYet);
    SetBytesHook(RecordBytes);
    const media::InstallOutcome outcome = Run(list);

    EXPECT_EQ(Seams().EventCodes(), (std::vector<int>{1, 3, 7, 4, 3, 7, 4, 3, 7, 4, 3, 7, 4, 2}));
    EXPECT_EQ(DoneValues(), (std::vector<uint32_t>{25, 2621440, kEmptyGood, 4}));
    EXPECT_EQ(ReadFile(m_card / "NAVI/ZQ/DATA/KOR/map_version.set"), R"({"map_data_version":"M2"})");
    EXPECT_EQ(ReadFile(m_card / "NAVI/ZQ/DATA/KOR/big.dat"), big);
    EXPECT_TRUE(fs::exists(m_card / "VRANO_Navi.apk"));
    EXPECT_EQ(ReadFile(m_card / "vr2_6/a/b/c/d.bin"), "deep");
    // File times travel in 100-ns units.
    const auto skew = fs::last_write_time(m_card / "vr2_6/a/b/c/d.bin") -
                      fs::last_write_time(m_source / "vr2_6/a/b/c/d.bin");
    EXPECT_LT(std::chrono::abs(skew), std::chrono::microseconds(1));

    EXPECT_FALSE(g_recordSeenEarly.load()) << "the old records must go before the first file";
    EXPECT_EQ(ReadFile(m_card / "swversion/swversion.info"), kFirmware);
    EXPECT_EQ(ReadFile(m_card / "swversion/sdversion.info"), kFirmware);
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(outcome.good, 4);
    EXPECT_TRUE(outcome.failed.empty());

    std::lock_guard lock(g_bytesMutex);
    // The big file reports each block and its full size once, then goes quiet.
    EXPECT_EQ(std::count(g_bytes.begin(), g_bytes.end(), 2621440u), 1);
    EXPECT_NE(std::find(g_bytes.begin(), g_bytes.end(), 1048576u), g_bytes.end());
    EXPECT_EQ(media::CopyState(), media::kCopyRunning);
}

// Nothing copied is no update: the medium keeps no records and the outcome is not complete.
TEST_F(InstallTest, AnEmptyListDeletesTheRecordsAndIsNoCompleteUpdate) {
    PutOldRecords();
    const media::InstallOutcome outcome = Run({});
    EXPECT_FALSE(HasRecords());
    EXPECT_EQ(Seams().EventCodes(), std::vector<int>{2});
    EXPECT_FALSE(outcome.Complete());
}

TEST_F(InstallTest, ABareDriveRootIsTheDrivesRoot) {
    PutOldRecords();
    Run(Source({{"\\NAVI\\a.dat", "a"}}), "E:");
    EXPECT_EQ(ReadFile(m_card / "NAVI/a.dat"), "a");
    EXPECT_EQ(ReadFile(m_card / "swversion/swversion.info"), kFirmware);
}

TEST_F(InstallTest, FailedOrUnsafeFilesLeaveTheMediumWithoutRecords) {
    PutOldRecords();
    auto list = Source({{"\\NAVI\\a.dat", "aaaa"}, {"\\NAVI\\b.dat", "bbbbb"}, {"\\NAVI\\c.dat", "c"}});
    list[1].size = 10;                                         // the listed size differs from the file
    list.insert(list.begin() + 1, {"\\NAVI\\missing.dat", 3}); // the source is missing
    list.push_back({"\\..\\escape.dat", 1});                   // would leave the medium
    WriteFile(Tmp() / "escape.dat", "x");
    const media::InstallOutcome outcome = Run(list);
    EXPECT_EQ(DoneValues(), (std::vector<uint32_t>{4, 0, 0, 1, 0}));
    EXPECT_EQ(ReadFile(m_card / "NAVI/c.dat"), "c"); // the worker goes on after a failure
    EXPECT_EQ(ReadFile(Tmp() / "escape.dat"), "x");
    EXPECT_FALSE(HasRecords());
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(outcome.good, 2);
    EXPECT_EQ(Failed(outcome),
              (std::vector<std::string>{"\\NAVI\\missing.dat:1", "\\NAVI\\b.dat:1", "\\..\\escape.dat:0"}));
}

void PullCardAfterFirstFile(const CopyEventRecord& e) {
    if (e.event == media::CP_EVT_FILE_DONE && g_doneCount.fetch_add(1) == 0)
        fs::rename(g_card, g_cardAway);
}

// The first file is large, so it is copied and reported before the next one is touched.
TEST_F(InstallTest, ACardPulledOutEndsTheCopyWithTheMessage) {
    PutOldRecords();
    SetEventHook(PullCardAfterFirstFile);
    const media::InstallOutcome outcome = Run(Source(
        {{"\\NAVI\\a.dat", std::string(kLarge, 'a')}, {"\\NAVI\\b.dat", "b"}, {"\\NAVI\\c.dat", "c"}}));
    EXPECT_EQ(Seams().EventCodes(), (std::vector<int>{1, 3, 7, 4, 3, 4, 2}));
    EXPECT_EQ(DoneValues(), (std::vector<uint32_t>{kLarge, 0}));
    // Said as it is: the medium was removed (not "the install files were not found").
    EXPECT_EQ(
        Seams().notices,
        std::vector<std::string>{
            "미레보|이동식 저장매체가 분리되었습니다.\n이동식 저장매체를 다시 연결한 후 재시도해 주십시오."});
    EXPECT_FALSE(fs::exists(fs::path(g_cardAway) / "swversion/swversion.info"));
    EXPECT_FALSE(fs::exists(fs::path(g_cardAway) / "NAVI/b.dat"));
    EXPECT_TRUE(outcome.driveGone);
    EXPECT_FALSE(outcome.Complete());
    EXPECT_EQ(Failed(outcome), (std::vector<std::string>{"\\NAVI\\b.dat:3", "\\NAVI\\c.dat:4"}));
}

TEST_F(InstallTest, AFullCardFailsTheFilesAndWritesNoRecords) {
    PutOldRecords();
    const auto list =
        Source({{"\\NAVI\\a.dat", std::string(4096, 'a')}, {"\\NAVI\\b.dat", std::string(4096, 'b')}});
    platform::InjectWriteFault(platform::kDiskFull, 1000);
    const media::InstallOutcome outcome = Run(list);
    platform::InjectWriteFault(platform::kOk, 0);
    EXPECT_EQ(outcome.good, 0);
    EXPECT_EQ(outcome.failed.size(), 2u);
    EXPECT_EQ(DoneValues(), (std::vector<uint32_t>{0, 0}));
    EXPECT_FALSE(fs::exists(m_card / "NAVI/a.dat")); // no partial file that looks complete
    EXPECT_FALSE(HasRecords());
}

// A file whose data may not have reached the card counts as failed, wherever it was flushed:
// small files in a batch after the copies, a large one right after its copy.
TEST_F(InstallTest, AFailedFlushFailsThatFileAndWritesNoRecords) {
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        uint32_t flushesBefore; // successful flushes before the failing one
        std::vector<uint32_t> done;
        std::vector<std::string> failed;
    };
    const std::vector<Case> cases{
        {.name = "small files",
         .sizes = {10, 0, 20, 30},
         .flushesBefore = 2,
         .done = {10, kEmptyGood, 0, 30},
         .failed = {"\\NAVI\\f2.dat:2"}},
        {.name = "large file",
         .sizes = {5, kLarge + 1, 7},
         .flushesBefore = 1,
         .done = {5, 0, 7},
         .failed = {"\\NAVI\\f1.dat:1"}},
        {.name = "small after large",
         .sizes = {kLarge, 3, 4},
         .flushesBefore = 2,
         .done = {kLarge, 3, 0},
         .failed = {"\\NAVI\\f2.dat:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(Seams().mutex);
            Seams().events.clear();
        }
        PutOldRecords();
        fs::remove_all(m_card / "NAVI"); // a file a failed copy never replaced stays whole, as it was
        std::vector<std::pair<std::string, std::string>> files;
        for (size_t i = 0; i < c.sizes.size(); ++i)
            files.push_back({"\\NAVI\\f" + std::to_string(i) + ".dat", std::string(c.sizes[i], 'x')});
        const auto list = Source(files);
        platform::InjectFlushFault(platform::kWriteFault, c.flushesBefore);
        const media::InstallOutcome outcome = Run(list);
        platform::InjectFlushFault(platform::kOk, 0);
        EXPECT_EQ(Failed(outcome), c.failed);
        EXPECT_EQ(DoneValues(), c.done);
        for (size_t i = 0; i < c.sizes.size(); ++i) // no copy that may be incomplete stays on the card
            EXPECT_EQ(fs::exists(m_card / ("NAVI/f" + std::to_string(i) + ".dat")), c.done[i] != 0) << i;
        EXPECT_FALSE(HasRecords());
    }
}

// A name as long as a file system allows (255 bytes) is copied: its temporary name is cut to fit.
TEST_F(InstallTest, TheLongestNamesAreCopied) {
    const std::string longest(255, 'n');
    std::string korean; // 252 bytes: the cut must not split a character
    for (int i = 0; i < 84; ++i)
        korean += "가";
    const auto list = Source({{"\\" + longest, "long"}, {"\\NAVI\\" + korean, "한글"}});
    EXPECT_TRUE(Run(list).Complete());
    EXPECT_EQ(ReadFile(m_card / longest), "long");
    EXPECT_EQ(ReadFile(m_card / "NAVI" / korean), "한글");
}

// A downloaded file that rotted behind the size and time the CRC cache trusts is copied faithfully
// and reads back wrong: the update fails naming it as damaged at the source, and the cache forgets
// it, so that the next run downloads it again instead of blaming the card for ever.
TEST_F(InstallTest, ARottenDownloadIsForgottenByTheCrcCache) {
    const std::string good = "good data";
    auto list = Source({{"\\NAVI\\a.dat", good}});
    list[0].crc = download::Crc32Update(0, reinterpret_cast<const uint8_t*>(good.data()), good.size());
    const std::string source = base::JoinUnderRoot(m_source.string(), "\\NAVI\\a.dat");
    download::CCachedCRCChecker& cache = download::CrcCache();
    cache.Clear();
    cache.SetBaseFolder(m_source.string());
    cache.Add(source, list[0].crc, download::kKindMap);
    const auto time = fs::last_write_time(m_source / "NAVI/a.dat");
    WriteFile(m_source / "NAVI/a.dat", "good dbta");
    fs::last_write_time(m_source / "NAVI/a.dat", time);
    uint32_t cached = 0;
    ASSERT_TRUE(cache.CachedCheck(source, &cached, download::kKindMap));
    ASSERT_EQ(cached, list[0].crc); // trusted by size and time

    app::AppSettings().verifyAfterCopy = true;
    const media::InstallOutcome outcome = Run(list);
    ASSERT_EQ(outcome.failed.size(), 1u);
    EXPECT_EQ(outcome.failed[0].why, media::CopyFailure::kSourceDamaged);
    EXPECT_FALSE(HasRecords());
    download::CCachedCRCChecker::Entry entry;
    EXPECT_FALSE(cache.Lookup(source, download::kKindMap, &entry));
}

// Every file reached the card, but a folder holding their names could not be flushed: the names may
// not be on the device, so the card gets no records and the update is not complete.
TEST_F(InstallTest, AFolderThatCannotBeFlushedWritesNoRecords) {
    const auto list = Source({{"\\NAVI\\a.dat", "abc"}, {"\\NAVI\\sub\\b.dat", "de"}});
    platform::InjectFolderFlushFault(platform::kWriteFault);
    const media::InstallOutcome outcome = Run(list);
    platform::InjectFolderFlushFault(platform::kOk);
    EXPECT_EQ(outcome.good, 2);
    EXPECT_FALSE(outcome.Complete());
    EXPECT_FALSE(HasRecords());
}

// Many small files go through several flush batches; the reports keep the file-by-file order, the
// results and the byte positions.
TEST_F(InstallTest, ManySmallFilesAreReportedFileByFileInListOrder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 300; ++i)
        files.push_back({"\\POI\\p" + std::to_string(i % 7) + "\\f" + std::to_string(i) + ".dat",
                         std::string(static_cast<size_t>(i % 5) * 1000, 'p')});
    const auto list = Source(files);
    SetBytesHook(RecordBytes);
    Run(list);
    std::vector<int> codes{1};
    std::vector<uint32_t> done;
    for (const auto& entry : list) {
        codes.insert(codes.end(), {3, 7, 4});
        done.push_back(entry.size == 0 ? kEmptyGood : static_cast<uint32_t>(entry.size));
    }
    codes.push_back(2);
    EXPECT_EQ(Seams().EventCodes(), codes);
    EXPECT_EQ(DoneValues(), done);
    EXPECT_TRUE(HasRecords());
    {
        std::lock_guard lock(g_bytesMutex);
        EXPECT_EQ(g_bytes.size(), 240u); // one report for every file that is not empty
    }
}

void QuitAtFile150(const CopyEventRecord& e) {
    if (e.event == media::CP_EVT_FILE_DONE && e.text == "\\POI\\f149.dat")
        UI_SetQuit(1);
}

TEST_F(InstallTest, AQuitInTheMiddleOfABatchLeavesNoUnreportedFile) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 200; ++i)
        files.push_back({"\\POI\\f" + std::to_string(i) + ".dat", "q"});
    SetEventHook(QuitAtFile150);
    Run(Source(files));
    EXPECT_EQ(DoneValues().size(), 150u);
    EXPECT_EQ(Seams().EventCodes().back(), media::CP_EVT_STOPPED);
    EXPECT_TRUE(fs::exists(m_card / "POI/f149.dat"));
    EXPECT_FALSE(fs::exists(m_card / "POI/f150.dat"));
    EXPECT_FALSE(fs::exists(m_card / "POI/f199.dat"));
    EXPECT_FALSE(HasRecords());
}

void QuitDuringSecondFile(const CopyEventRecord& e) {
    if (e.event == media::CP_EVT_FILE_SIZE && e.text == "\\NAVI\\big.dat")
        UI_SetQuit(1);
}

TEST_F(InstallTest, QuittingStopsTheCurrentFileAndWritesNoRecords) {
    PutOldRecords();
    SetEventHook(QuitDuringSecondFile);
    const media::InstallOutcome outcome = Run(Source(
        {{"\\NAVI\\a.dat", "a"}, {"\\NAVI\\big.dat", std::string(3u << 20, 'b')}, {"\\NAVI\\c.dat", "c"}}));
    EXPECT_EQ(Seams().EventCodes(), (std::vector<int>{1, 3, 7, 4, 3, 7, 5}));
    EXPECT_EQ(media::CopyState(), media::kCopyStoppedByQuit);
    EXPECT_TRUE(media::StoppedByQuit());
    EXPECT_FALSE(fs::exists(m_card / "NAVI/big.dat"));
    EXPECT_FALSE(fs::exists(m_card / "NAVI/c.dat"));
    EXPECT_FALSE(HasRecords());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(Failed(outcome), (std::vector<std::string>{"\\NAVI\\big.dat:4", "\\NAVI\\c.dat:4"}));
}

void QuitAfterFirstFile(const CopyEventRecord& e) {
    if (e.event == media::CP_EVT_FILE_DONE)
        UI_SetQuit(1);
}

TEST_F(InstallTest, QuittingBetweenFilesStopsBeforeTheNext) {
    SetEventHook(QuitAfterFirstFile);
    Run(Source({{"\\NAVI\\a.dat", "a"}, {"\\NAVI\\b.dat", "b"}}));
    EXPECT_EQ(Seams().EventCodes(), (std::vector<int>{1, 3, 7, 4, 5}));
    EXPECT_FALSE(HasRecords());
}

void StopAfterBigFile(const CopyEventRecord& e) {
    if ((e.event == media::CP_EVT_FILE_SIZE && e.text == "\\NAVI\\big.dat") ||
        (e.event == media::CP_EVT_FILE_DONE && e.text == "\\POI\\f10.dat"))
        media::RequestStopAfterCurrentFile();
}

// A stop asked for after the file in hand (mirevo-cli's answer to SIGTERM and SIGINT) lets that
// file, or the run of small files already copied ahead, finish whole; nothing after it is begun,
// and the medium gets no records.
TEST_F(InstallTest, AStopAfterTheFileInHandFinishesItAndGoesNoFurther) {
    PutOldRecords();
    SetEventHook(StopAfterBigFile);
    const std::string big(3u << 20, 'b');
    Run(Source({{"\\NAVI\\a.dat", "a"}, {"\\NAVI\\big.dat", big}, {"\\NAVI\\c.dat", "c"}}));
    EXPECT_EQ(Seams().EventCodes(), (std::vector<int>{1, 3, 7, 4, 3, 7, 4, 5}));
    EXPECT_EQ(ReadFile(m_card / "NAVI/big.dat"), big);
    EXPECT_FALSE(fs::exists(m_card / "NAVI/c.dat"));
    EXPECT_FALSE(HasRecords());

    Seams().events.clear();
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 300; ++i)
        files.push_back({"\\POI\\f" + std::to_string(i) + ".dat", "q"});
    Run(Source(files)); // the first flush batch holds 256 files
    EXPECT_EQ(DoneValues().size(), 256u);
    EXPECT_TRUE(fs::exists(m_card / "POI/f255.dat"));
    EXPECT_FALSE(fs::exists(m_card / "POI/f256.dat"));
    EXPECT_EQ(Seams().EventCodes().back(), media::CP_EVT_STOPPED);
    EXPECT_FALSE(HasRecords());
}

// Both copies hold their big file before either is asked to stop.
std::atomic<int> g_bigFilesInHand{0};
void StopWhenBothHoldTheirBigFile(const CopyEventRecord& e) {
    if (e.event != media::CP_EVT_FILE_SIZE || e.text != "\\NAVI\\big.dat")
        return;
    ++g_bigFilesInHand;
    for (int i = 0; i < 2000 && g_bigFilesInHand.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    media::RequestStopAfterCurrentFile();
}

// mirevo-cli copies onto several media at once, each on a thread of its own: the stop after the
// file in hand reaches every copy, not only the one started last.
TEST_F(InstallTest, AStopAfterTheFileInHandReachesEveryCopyRunningAtOnce) {
    const fs::path second = DeclareCard('F', "second");
    const std::string big(3u << 20, 'b');
    const std::vector<media::InstallEntry> list = Source({{"\\NAVI\\big.dat", big}, {"\\NAVI\\c.dat", "c"}});
    g_bigFilesInHand = 0;
    SetEventHook(StopWhenBothHoldTheirBigFile);
    media::InstallOutcome outcomes[2];
    std::thread copies[2];
    const char* const roots[] = {"E:\\", "F:\\"};
    for (int i = 0; i < 2; ++i) {
        copies[i] = std::thread([&, i] {
            media::InstallParam param;
            param.list = list;
            param.sourceRoot = m_source.string();
            param.targetRoot = roots[i];
            param.ports = RecordingPorts();
            outcomes[i] = media::RunInstall(param);
        });
    }
    for (std::thread& copy : copies)
        copy.join();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(roots[i]);
        EXPECT_TRUE(outcomes[i].stopped);
        EXPECT_EQ(outcomes[i].good, 1);
        EXPECT_FALSE(outcomes[i].recordsWritten);
    }
    for (const fs::path& card : {m_card, second}) {
        EXPECT_EQ(ReadFile(card / "NAVI/big.dat"), big);
        EXPECT_FALSE(fs::exists(card / "NAVI/c.dat"));
        EXPECT_FALSE(fs::exists(card / "swversion/swversion.info"));
    }
}

// Holds the worker at its first file until the test lets it go.
void HoldFirstFile(const CopyEventRecord& e) {
    if (e.event != media::CP_EVT_FILE_BEGIN || g_hookStarted.exchange(true))
        return;
    WaitUntil(g_hookRelease);
}

// Holds the worker until StopAllWorkers has asked it to stop.
void HoldUntilStopRequested(const CopyEventRecord& e) {
    if (e.event != media::CP_EVT_FILE_BEGIN || g_hookStarted.exchange(true))
        return;
    for (int i = 0; i < 1000 && !media::CopyStopRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST_F(InstallTest, StopAllWorkersStopsARunningCopyCooperatively) {
    SetEventHook(HoldUntilStopRequested);
    ASSERT_TRUE(
        media::StartInstall(RecordedCopy(Source({{"\\NAVI\\a.dat", "aaaa"}, {"\\NAVI\\b.dat", "b"}}),
                                         m_source.string(), "E:\\", app::AppSettings().verifyAfterCopy)));
    WaitUntil(g_hookStarted);
    int stopped = 0;
    std::thread ui([&] { stopped = media::StopAllWorkers(); }); // plays the user-interface thread
    ui.join();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(media::InstallWorkerSlot().IsRegistered());
    EXPECT_EQ(Seams().EventCodes(), (std::vector<int>{1, 3, 7, 5}));
    EXPECT_FALSE(fs::exists(m_card / "NAVI/a.dat"));
    EXPECT_FALSE(HasRecords());
    const std::vector<media::InstallOutcome> handed = Seams().Outcomes<media::InstallOutcome>();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_TRUE(handed[0].stopped);
    EXPECT_FALSE(handed[0].Complete());
}

TEST_F(InstallTest, AStuckCopyIsAbandonedAfterABoundedWaitAndStaysSilent) {
    SetEventHook(HoldFirstFile);
    ASSERT_TRUE(media::StartInstall(RecordedCopy(Source({{"\\NAVI\\a.dat", "a"}}), m_source.string(), "E:\\",
                                                 app::AppSettings().verifyAfterCopy)));
    WaitUntil(g_hookStarted);
    EXPECT_FALSE(
        media::StartInstall(RecordedCopy({}, m_source.string(), "E:\\",
                                         app::AppSettings().verifyAfterCopy))); // never two copies at once
    EXPECT_EQ(media::StopAllWorkers(), 1);
    EXPECT_FALSE(media::InstallWorkerSlot().IsRegistered());
    g_hookRelease = true; // the run given up on reports nothing from here on
    for (int i = 0; i < 1000 && media::CopyState() != media::kCopyStoppedByQuit; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(media::CopyState(), media::kCopyStoppedByQuit);
    EXPECT_TRUE(Seams().outcomes.empty());
    EXPECT_FALSE(HasRecords());
}

std::atomic<int> g_holdsLeft{0};

// Holds the first copy run at its first file; every later run goes through.
void HoldFirstRunOnly(const CopyEventRecord& e) {
    if (e.event != media::CP_EVT_FILE_BEGIN || g_holdsLeft.fetch_sub(1) != 1)
        return;
    g_hookStarted = true;
    WaitUntil(g_hookRelease);
}

// A run given up on is still stopped when a later run starts: it never copies beside the new one
// nor writes records after it.
TEST_F(InstallTest, AnAbandonedCopyStaysStoppedWhenANewOneStarts) {
    g_holdsLeft = 1;
    SetEventHook(HoldFirstRunOnly);
    const auto list = Source({{"\\NAVI\\a.dat", std::string(kLarge, 'a')}, {"\\NAVI\\b.dat", "b"}});
    ASSERT_TRUE(media::StartInstall(
        RecordedCopy(list, m_source.string(), "E:\\", app::AppSettings().verifyAfterCopy)));
    WaitUntil(g_hookStarted);
    EXPECT_EQ(media::StopAllWorkers(), 1); // gives up after its wait
    ASSERT_FALSE(media::InstallWorkerSlot().IsRegistered());

    const media::InstallOutcome second = Run(list);
    ASSERT_TRUE(second.Complete());
    fs::remove(m_card / "swversion/swversion.info"); // whatever the first run does shows now
    g_hookRelease = true;
    for (int i = 0; i < 1000 && media::InstallWorkersRunning() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(media::InstallWorkersRunning(), 0);
    EXPECT_FALSE(fs::exists(m_card / "swversion/swversion.info"));
    EXPECT_EQ(Seams().Outcomes<media::InstallOutcome>().size(), 1u); // the abandoned run hands nothing
}

} // namespace
