// A hostile medium: odd names, links, FIFOs, a full card, a card swapped or gone during the update.
// One scenario table: each row prepares a card (and what lies beside it), runs one operation of the
// engine on it, and checks what exists afterwards. Nothing outside the card is ever touched, and the
// records appear only on a complete medium.
#include "MediaTestSupport.h"
#include "app/Settings.h"
#include "download/Crc32.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaClear.h"
#include "media/MediaRecordReader.h"
#include "media/MediaRecords.h"
#include "media/Medium.h"
#include "platform/Files.h"
#include "platform/RunLock.h"
#include "service/UpdateFacts.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace mediatest;

namespace {

// Runs install, clear, format and record reading against a temporary folder that stands for drive
// E:, then looks at the file system to see what was left behind. Source writes the download files
// and lists them with size and CRC, and Install hands that list to the worker and returns the
// outcome it reports. Hook functions called from the running copy swap or spoil the card at a
// chosen event. They reach the card through g_card and report back through the atomics. The
// table's rows share one fixture, so the loop rebuilds the folders before each row, and a row that
// sets a hook or a write fault must take it off again.
const char* const kFirmware = "ALDER.01.02.03.04.STD";
constexpr size_t kLarge = 1u << 20; // copied and reported one by one

// The hooks are free functions without a fixture at hand, so SetUp leaves the card's path here
// before a copy starts.
std::string g_card;
std::atomic<bool> g_finalNameSeenEarly{false};
// Counts read-back phases, not files: 1 for a whole list of three files, 0 when the setting turns
// the read-back off.
std::atomic<int> g_verifyStarts{0};

// Public: the rows reach the fixture from their own functions.
class HostileMediumTest : public MediaFixture {
  public:
    using MediaFixture::Tmp;
    void SetUp() override {
        MediaFixture::SetUp();
        m_card = DeclareCard('E', "card", "NAVI", "64M");
        g_card = m_card.string();
        m_outside = Tmp() / "outside";
        fs::create_directories(m_outside);
        m_source = Tmp() / "Download/ALDER";
        fs::create_directories(m_source);
        // A complete install writes this text into swversion.info, and the row about links
        // compares the file with it.
        service::Facts().firmwareVersion = kFirmware;
        app::AppSettings().verifyAfterCopy = true;
        g_finalNameSeenEarly = false;
        // The medium locks live in a runtime folder of the test's own.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            m_oldRuntime = old;
        fs::create_directories(Tmp() / "run");
        // The XDG rules ask for a runtime folder that its owner alone can reach, which is mode
        // 0700.
        fs::permissions(Tmp() / "run", fs::perms::owner_all);
        // OtherProcessLock forks later and inherits this value, so its child and the engine look
        // for locks in the same folder.
        setenv("XDG_RUNTIME_DIR", (Tmp() / "run").c_str(), 1);
    }
    // Puts the process back as it was for later tests. A variable that was not set before is unset
    // again, not left empty.
    void TearDown() override {
        if (m_oldRuntime)
            setenv("XDG_RUNTIME_DIR", m_oldRuntime->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // A row that ends early at an ASSERT may not have restored the setting itself.
        app::AppSettings().verifyAfterCopy = true;
        MediaFixture::TearDown();
    }
    // Each relative path must begin with a backslash: the first character is dropped unseen, and
    // substr(1) throws on an empty string.
    std::vector<media::InstallEntry> Source(const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<media::InstallEntry> list;
        for (const auto& [relative, content] : files) {
            // "\NAVI\a.dat" becomes "NAVI/a.dat". With the leading separator kept, the operand
            // would be absolute and the / operator would discard m_source, so the file would land
            // at the root of the host.
            std::string host = relative.substr(1);
            for (char& c : host)
                c = c == '\\' ? '/' : c;
            WriteFile(m_source / host, content);
            // Size and CRC come from the content itself, so a later mismatch is the doing of the
            // card or a hook. A row that needs a bad entry appends it to the list.
            list.push_back(
                {relative, content.size(), download::Crc32Update(0, content.data(), content.size())});
        }
        return list;
    }
    // Clearing the old outcomes first means that what is returned belongs to this run. If the
    // worker hands over nothing, the caller gets a default outcome and its own checks go on from
    // there.
    media::InstallOutcome Install(const std::vector<media::InstallEntry>& list,
                                  const std::string& root = "E:\\") {
        Seams().outcomes.clear();
        EXPECT_TRUE(media::StartInstall(
            RecordedCopy(list, m_source.string(), root, app::AppSettings().verifyAfterCopy)));
        EXPECT_TRUE(media::InstallWorkerSlot().WaitFor(60000));
        const auto handed = Seams().Outcomes<media::InstallOutcome>();
        return handed.empty() ? media::InstallOutcome{} : handed.back();
    }
    media::ClearResult Clear() { return media::ClearMedia(media::ClearRequestFor("E:\\", 1)); }
    // Either record counts. symlink_status does not follow the last part of the path, so a
    // dangling link in a record's place counts as well, where a plain exists would miss it.
    bool HasRecords(const fs::path& card) const {
        return fs::exists(fs::symlink_status(card / "swversion/swversion.info")) ||
               fs::exists(fs::symlink_status(card / "swversion/sdversion.info"));
    }
    // fs::status would follow the link and describe its target, so it could not answer this.
    static bool IsLink(const fs::path& p) { return fs::is_symlink(fs::symlink_status(p)); }

    fs::path m_card, m_outside, m_source;
    // Empty means the variable was not set. The text is copied because setenv may invalidate the
    // pointer getenv returned.
    std::optional<std::string> m_oldRuntime;
};

// A second update elsewhere: a child process that holds a lock until released.
class OtherProcessLock {
  public:
    // Returns once the child has answered on the ready pipe, so Held() is final from then on. If a
    // pipe or the fork fails, Held() stays false and there is no child to wait for.
    explicit OtherProcessLock(const std::string& name) {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            close(ready[0]);
            // The child must drop its own copy of the write end. While that stayed open, the read
            // below would not see the end of the pipe and the child would never leave.
            close(release[1]);
            platform::RunLock lock;
            const char held = lock.TryAcquire(name, platform::LockScope::kMachine) ? 1 : 0;
            (void)!write(ready[1], &held, 1);
            char byte;
            (void)!read(release[0], &byte, 1); // until the parent closes its end
            // Skips destructors and exit handlers, so the child does not carry on with the test
            // program it was forked from. The lock ends with the process.
            _exit(0);
        }
        // With the parent's copy closed, a child that dies before answering makes the read below
        // return 0 instead of blocking.
        close(ready[1]);
        close(release[0]);
        m_release = release[1];
        char held = 0;
        m_held = read(ready[0], &held, 1) == 1 && held == 1;
        close(ready[0]);
    }
    ~OtherProcessLock() { Release(); }
    bool Held() const { return m_held; }
    // Closing the pipe has to come before waitpid, since the child waits for that close. After
    // waitpid the child is gone and its lock with it. Both fields go back to -1, so the destructor
    // may call this again.
    void Release() {
        if (m_release >= 0)
            close(m_release);
        m_release = -1;
        if (m_child > 0)
            waitpid(m_child, nullptr, 0);
        m_child = -1;
    }

  private:
    pid_t m_child = -1;
    int m_release = -1;
    bool m_held = false;
};

// The lambdas capture nothing and get the fixture as an argument. They return void, so a failed
// ASSERT ends that row and the loop goes on with the next.
struct Row {
    const char* name;
    std::function<void(HostileMediumTest&)> run; // prepares, acts and checks
};

// The counter starts again at each copy's start event, so the swap happens once per run, at the
// first finished file. Renaming keeps the old card's content, which lets the row inspect both
// folders.
void SwapCardAfterFirstFile(const CopyEventRecord& e) {
    static std::atomic<int> done{0};
    if (e.event == media::CP_EVT_START)
        done = 0;
    if (e.event == media::CP_EVT_FILE_DONE && done.fetch_add(1) == 0) {
        fs::rename(g_card, g_card + "-away");
        // The path exists again, so a check that only asks whether the card's folder is there
        // would pass.
        fs::create_directories(g_card); // an empty folder where the card was
    }
}

// The read-back has reached the last byte of "aaaa" and "bb": what follows is only the records.
void SwapCardAfterReadBack(const CopyEventRecord& e) {
    static std::atomic<bool> swapped{false};
    if (e.event == media::CP_EVT_START)
        swapped = false;
    // The value is a running total over the files: 4 bytes of "aaaa" and 2 of "bb" make 6, so
    // other contents would need another number. The exchange guards against a second report of 6,
    // where the rename would hit the filled "-away" folder and throw.
    if (e.event == media::CP_EVT_VERIFY_BYTES && e.value == 6 && !swapped.exchange(true)) {
        fs::rename(g_card, g_card + "-away");
        fs::create_directories(g_card);
    }
}

// A card that loses what lies past its real size, and one that gives other bytes: both only show
// when the copy is read back.
void SpoilCardBeforeVerify(const CopyEventRecord& e) {
    if (e.event != media::CP_EVT_VERIFY_START)
        return;
    ++g_verifyStarts;
    // The file was copied with 5000 bytes, so its length gives this one away. resize_file throws
    // when the file is missing, so a copy that gets this far must have tail.dat in its list.
    fs::resize_file(fs::path(g_card) / "NAVI/tail.dat", 10);
    // Four bytes replace the four of "good", so the size still matches and only the content
    // differs.
    WriteFile(fs::path(g_card) / "NAVI/crc.dat", "XXXX");
}

// The byte count does not matter here; each report is just a moment at which the copy is
// unfinished and the final name must not exist yet.
void CheckNoFinalNameWhileCopying(uint64_t) {
    if (fs::exists(fs::path(g_card) / "NAVI/big.dat"))
        g_finalNameSeenEarly = true;
}

TEST_F(HostileMediumTest, NothingOutsideTheMediumAndRecordsOnlyOnACompleteOne) {
    const Row rows[] = {
        {.name = "clearing takes a name with backslashes as one entry of the card",
         .run =
             [](HostileMediumTest& t) {
                 WriteFile(t.m_outside / "keep.txt", "keep");
                 WriteFile(t.Tmp() / "victim/keep.txt", "keep");
                 // On Linux a backslash is an ordinary character, so this makes one file inside
                 // NAVI. Turned into slashes, the same name would climb out of the card to
                 // victim/keep.txt.
                 WriteFile(t.m_card / "NAVI" / "..\\..\\victim\\keep.txt", "a name, not a path");
                 // The same trap as a folder: removing what the name spells would take the outside
                 // folder and its keep.txt.
                 fs::create_directories(t.m_card / "NAVI" / "..\\..\\outside");
                 EXPECT_EQ(t.Clear(), media::ClearResult::kDone);
                 EXPECT_EQ(ReadFile(t.Tmp() / "victim/keep.txt"), "keep");
                 EXPECT_EQ(ReadFile(t.m_outside / "keep.txt"), "keep");
                 EXPECT_FALSE(fs::exists(t.m_card / "NAVI"));
                 uint64_t size = 0;
                 WriteFile(t.m_card / "DATA" / "..\\..\\outside", "x");
                 media::DirectorySize("E:\\DATA", size);
                 // The file holds the 1 byte "x". The folder its name spells holds keep.txt with 4
                 // bytes, so following the name would give another sum.
                 EXPECT_EQ(size, 1u) << "the name's own size, nothing of the folder it spells";
             }},
        {.name = "a letter without a volume creates nothing in its place",
         .run =
             [](HostileMediumTest& t) {
                 // No card is declared for Q here, so there is no folder that could rightly
                 // receive the file.
                 const auto outcome = t.Install(t.Source({{"\\NAVI\\a.dat", "a"}}), "Q:\\");
                 EXPECT_FALSE(outcome.Complete());
                 EXPECT_EQ(outcome.good, 0);
                 EXPECT_FALSE(media::WriteMediaVersionRecords("Q:\\"));
                 // What the copy and the download do on the way to a file, once a card is gone under them.
                 EXPECT_NE(platform::CreateFolderTree("Q:\\NAVI\\ZQ"), platform::kOk);
                 EXPECT_NE(platform::WriteFileAtomic("Q:\\NAVI\\x.dat", "x"), platform::kOk);
                 EXPECT_FALSE(fs::exists("/nonexistent-drive-Q"));
                 fs::remove_all("/nonexistent-drive-Q"); // what an unmended engine made as root
             }},
        {.name = "a card swapped for an empty folder during the copy gets no records",
         .run =
             [](HostileMediumTest& t) {
                 SetEventHook(SwapCardAfterFirstFile);
                 // Both files are of the large size, so the first is reported before the second is
                 // touched. Small files are copied ahead in a batch, and the swap would come too
                 // late to matter for b.dat.
                 const auto outcome = t.Install(t.Source({{"\\NAVI\\a.dat", std::string(kLarge, 'a')},
                                                          {"\\NAVI\\b.dat", std::string(kLarge, 'b')}}));
                 // The hook must come off before the next row, whose card it would swap too.
                 SetEventHook(nullptr);
                 EXPECT_FALSE(outcome.Complete());
                 EXPECT_FALSE(t.HasRecords(t.m_card));
                 EXPECT_FALSE(t.HasRecords(g_card + "-away"));
                 EXPECT_FALSE(fs::exists(t.m_card / "NAVI/b.dat"));
             }},
        {.name = "a card swapped after the read-back gets no records, nor does the one taken out",
         .run =
             [](HostileMediumTest& t) {
                 SetEventHook(SwapCardAfterReadBack);
                 const auto outcome =
                     t.Install(t.Source({{"\\NAVI\\a.dat", "aaaa"}, {"\\NAVI\\b.dat", "bb"}}));
                 SetEventHook(nullptr);
                 // Both files were copied and read back before the swap, so their results are good
                 // and only driveGone keeps the run from being complete.
                 EXPECT_EQ(outcome.good, 2);
                 EXPECT_TRUE(outcome.driveGone);
                 EXPECT_FALSE(outcome.Complete());
                 EXPECT_FALSE(t.HasRecords(t.m_card));
                 EXPECT_FALSE(t.HasRecords(g_card + "-away"));
             }},
        {.name = "a card the data fills exactly keeps no record, not even an empty one",
         .run =
             [](HostileMediumTest& t) {
                 const auto list = t.Source({{"\\NAVI\\a.dat", std::string(4096, 'a')}});
                 // The fault lets 4096 bytes through and then reports a full disk. The one file
                 // uses up exactly that, so the records are the first thing that finds no room.
                 // The source is written beforehand, so it cannot draw on the allowance.
                 platform::InjectWriteFault(platform::kDiskFull, 4096);
                 const auto outcome = t.Install(list);
                 platform::InjectWriteFault(platform::kOk, 0);
                 EXPECT_EQ(outcome.good, 1);
                 EXPECT_FALSE(outcome.recordsWritten);
                 EXPECT_FALSE(outcome.Complete());
                 // Creating the record and then failing to write it would leave an empty file,
                 // which HasRecords would find.
                 EXPECT_FALSE(t.HasRecords(t.m_card));
             }},
        {.name = "links on the card are replaced, never written through",
         .run =
             [](HostileMediumTest& t) {
                 // The three links cover a folder on the way to a file, a file's own name, and the
                 // records folder. Writing through one of them would change victim.dat or leave
                 // a.dat or swversion.info in the outside folder.
                 fs::create_directory_symlink(t.m_outside, t.m_card / "NAVI");
                 fs::create_directories(t.m_card / "APP");
                 WriteFile(t.m_outside / "victim.dat", "victim");
                 fs::create_symlink(t.m_outside / "victim.dat", t.m_card / "APP/b.dat");
                 fs::create_directory_symlink(t.m_outside, t.m_card / "swversion");
                 const auto outcome =
                     t.Install(t.Source({{"\\NAVI\\a.dat", "aaaa"}, {"\\APP\\b.dat", "bb"}}));
                 EXPECT_TRUE(outcome.Complete());
                 EXPECT_EQ(ReadFile(t.m_outside / "victim.dat"), "victim");
                 EXPECT_FALSE(fs::exists(t.m_outside / "a.dat"));
                 EXPECT_FALSE(fs::exists(t.m_outside / "swversion.info"));
                 EXPECT_FALSE(IsLink(t.m_card / "NAVI"));
                 EXPECT_FALSE(IsLink(t.m_card / "APP/b.dat"));
                 EXPECT_FALSE(IsLink(t.m_card / "swversion"));
                 EXPECT_EQ(ReadFile(t.m_card / "NAVI/a.dat"), "aaaa");
                 EXPECT_EQ(ReadFile(t.m_card / "APP/b.dat"), "bb");
                 EXPECT_EQ(ReadFile(t.m_card / "swversion/swversion.info"), kFirmware);
             }},
        {.name = "the record reader reads through no link",
         .run =
             [](HostileMediumTest& t) {
                 // The outside records hold readable text, so a reader that followed a link would
                 // return it instead of coming back empty.
                 WriteFile(t.m_outside / "swversion.info", "OUTSIDE.1.2.3.4.X");
                 WriteFile(t.m_outside / "sdversion.info", "OUTSIDE.1.2.3.4.X");
                 fs::create_directory_symlink(t.m_outside, t.m_card / "swversion");
                 EXPECT_EQ(media::ReadMediumRecords("E:\\").firmwareVersion, "");
                 // Removes the link itself and leaves the folder it points to. The second half
                 // then uses a real folder with a link in the record's own place.
                 fs::remove(t.m_card / "swversion");
                 fs::create_directories(t.m_card / "swversion");
                 fs::create_symlink(t.m_outside / "swversion.info", t.m_card / "swversion/swversion.info");
                 EXPECT_FALSE(media::ReadFirmwareRecord("E:\\swversion\\swversion.info",
                                                        "E:\\swversion\\sdversion.info"));
             }},
        {.name = "a FIFO on the card or in the download folder is an error, not a hang",
         .run =
             [](HostileMediumTest& t) {
                 fs::create_directories(t.m_card / "swversion");
                 // Opening a FIFO for reading normally blocks until someone opens it for writing,
                 // and nobody does here. The ASSERT matters because a missing FIFO would also read
                 // as empty and prove nothing.
                 ASSERT_EQ(mkfifo((t.m_card / "swversion/swversion.info").c_str(), 0644), 0);
                 ASSERT_EQ(mkfifo((t.m_card / "NAVI_map_version.set").c_str(), 0644), 0);
                 EXPECT_EQ(media::ReadMediumRecords("E:\\").firmwareVersion, "");
                 EXPECT_FALSE(media::ReadMapVersionFile("E:\\NAVI_map_version.set"));
                 // Source also creates the NAVI folder in which the next FIFO is made.
                 auto list = t.Source({{"\\NAVI\\a.dat", "a"}});
                 ASSERT_EQ(mkfifo((t.m_source / "NAVI/fifo.dat").c_str(), 0644), 0);
                 // Linux reports size 0 for a FIFO, so the listed size agrees and a comparison of
                 // sizes would not reject it.
                 list.push_back({"\\NAVI\\fifo.dat", 0});
                 const auto outcome = t.Install(list);
                 ASSERT_EQ(outcome.failed.size(), 1u);
                 EXPECT_EQ(outcome.failed[0].relativePath, "\\NAVI\\fifo.dat");
                 // The card began with a FIFO named swversion.info, which HasRecords would count,
                 // so this also shows that the install removed it.
                 EXPECT_FALSE(t.HasRecords(t.m_card));
             }},
        {.name = "a file with its final name is always whole",
         .run =
             [](HostileMediumTest& t) {
                 // Carries the form of a temporary name for big.dat but belongs to no copy in
                 // progress; the install is expected to clear it away.
                 WriteFile(t.m_card / "NAVI/big.dat.tmp-999999999-0", "the part a killed run left");
                 SetBytesHook(CheckNoFinalNameWhileCopying);
                 // Three times the large size gives several byte reports, so the hook looks more
                 // than once while the file is growing.
                 const auto outcome =
                     t.Install(t.Source({{"\\NAVI\\big.dat", std::string(3 * kLarge, 'g')}}));
                 SetBytesHook(nullptr);
                 EXPECT_TRUE(outcome.Complete());
                 EXPECT_FALSE(g_finalNameSeenEarly.load());
                 EXPECT_EQ(fs::file_size(t.m_card / "NAVI/big.dat"), 3 * kLarge);
                 EXPECT_FALSE(fs::exists(t.m_card / "NAVI/big.dat.tmp-999999999-0"));
             }},
        {.name = "a second update onto the same medium is refused and touches nothing",
         .run =
             [](HostileMediumTest& t) {
                 WriteFile(t.m_card / "NAVI/old.dat", "old");
                 // The name must come from the same description of the medium that the engine
                 // uses, or the two locks would never meet.
                 OtherProcessLock other(media::MediumLockName(media::DescribeMedium("E:\\")));
                 ASSERT_TRUE(other.Held());
                 // Earlier rows may have left notices, and the count below is exact.
                 Seams().notices.clear();
                 const auto outcome = t.Install(t.Source({{"\\NAVI\\a.dat", "a"}}));
                 EXPECT_TRUE(outcome.mediumBusy);
                 EXPECT_FALSE(outcome.Complete());
                 EXPECT_EQ(t.Clear(), media::ClearResult::kMediumBusy);
                 EXPECT_FALSE(media::FormatDrive('E', "", "FAT32", true));
                 EXPECT_EQ(ReadFile(t.m_card / "NAVI/old.dat"), "old");
                 EXPECT_FALSE(fs::exists(t.m_card / "NAVI/a.dat"));
                 // Install, clear and format are all refused, yet only one notice may appear among
                 // them.
                 ASSERT_EQ(Seams().notices.size(), 1u);
                 EXPECT_NE(Seams().notices[0].find("다른 업데이트가 이 이동식 저장매체를 사용하고 있습니다."),
                           std::string::npos);
                 EXPECT_NE(Seams().notices[0].find("(medium busy)"), std::string::npos);
                 other.Release();
                 // The same install now succeeds on the same card, which shows that the lock was
                 // the reason for the refusal.
                 EXPECT_TRUE(t.Install(t.Source({{"\\NAVI\\a.dat", "a"}})).Complete());
             }},
        {.name = "a medium that does not read back as copied gets no records, naming the files",
         .run =
             [](HostileMediumTest& t) {
                 SetEventHook(SpoilCardBeforeVerify);
                 g_verifyStarts = 0;
                 const auto outcome = t.Install(t.Source({{"\\NAVI\\tail.dat", std::string(5000, 't')},
                                                          {"\\NAVI\\crc.dat", "good"},
                                                          {"\\NAVI\\fine.dat", "fine"}}));
                 SetEventHook(nullptr);
                 EXPECT_EQ(g_verifyStarts.load(), 1);
                 EXPECT_FALSE(outcome.verified);
                 EXPECT_FALSE(outcome.Complete());
                 // Three files are copied, tail.dat and crc.dat are spoilt, and fine.dat is left
                 // as the one good file.
                 EXPECT_EQ(outcome.good, 1);
                 ASSERT_EQ(outcome.failed.size(), 2u);
                 EXPECT_EQ(outcome.failed[0].relativePath, "\\NAVI\\tail.dat");
                 EXPECT_EQ(outcome.failed[1].relativePath, "\\NAVI\\crc.dat");
                 // The download is still intact, so the blame falls on the medium and not on the
                 // source.
                 EXPECT_EQ(outcome.failed[1].why, media::CopyFailure::kVerifyFailed);
                 EXPECT_FALSE(t.HasRecords(t.m_card));
                 const std::vector<int> codes = Seams().EventCodes();
                 EXPECT_EQ(std::count(codes.begin(), codes.end(), media::CP_EVT_VERIFY_FAILED), 2);
             }},
        {.name = "VERIFY_AFTER_COPY=0 leaves the read-back out",
         .run =
             [](HostileMediumTest& t) {
                 app::AppSettings().verifyAfterCopy = false;
                 // This row has no tail.dat, so besides raising the counter the hook would throw
                 // if a read-back did start.
                 SetEventHook(SpoilCardBeforeVerify);
                 g_verifyStarts = 0;
                 const auto outcome = t.Install(t.Source({{"\\NAVI\\a.dat", "a"}}));
                 SetEventHook(nullptr);
                 app::AppSettings().verifyAfterCopy = true;
                 EXPECT_EQ(g_verifyStarts.load(), 0);
                 EXPECT_TRUE(outcome.Complete());
                 // A run can be complete without being verified: verified tells that the read-back
                 // took place, and Complete() does not ask for it.
                 EXPECT_FALSE(outcome.verified);
             }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            std::lock_guard lock(Seams().mutex);
            // Rows that count events must see only their own, such as the two verify failures
            // above.
            Seams().events.clear();
        }
        // remove_all deletes links as links, so what a row linked to from the card is not emptied
        // through them.
        fs::remove_all(m_card);
        // A filled "-away" folder left from an earlier row would make the next swap's rename
        // throw.
        fs::remove_all(g_card + "-away");
        fs::remove_all(m_outside);
        fs::remove_all(m_source);
        fs::create_directories(m_card);
        fs::create_directories(m_outside);
        fs::create_directories(m_source);
        row.run(*this);
    }
}

// The order of the deletions, as the kernel saw them: a clearing cut short after its first
// deletion must already have taken the records.
TEST_F(HostileMediumTest, ClearingDeletesTheRecordsFirst) {
    WriteFile(m_card / "CORVEXPLUS/a.dat", "a");
    WriteFile(m_card / "swversion/swversion.info", "OLD");
    // Non-blocking, so if nothing was deleted the read fails at once instead of waiting for ever.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    // inotify does not look into subfolders, so each folder needs its own watch. All three share
    // one queue, which keeps the events in order across the folders.
    inotify_add_watch(watch, m_card.c_str(), IN_DELETE);
    inotify_add_watch(watch, (m_card / "CORVEXPLUS").c_str(), IN_DELETE);
    inotify_add_watch(watch, (m_card / "swversion").c_str(), IN_DELETE);
    EXPECT_EQ(Clear(), media::ClearResult::kDone);
    // The bytes are read as inotify_event below, so the buffer needs that type's alignment. Only
    // the first event is used, so it does not matter whether all of them fit.
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = read(watch, buffer, sizeof buffer);
    // Closed before the ASSERTs, which would return early and leak the descriptor.
    close(watch);
    ASSERT_GT(n, 0);
    const auto* first = reinterpret_cast<const inotify_event*>(buffer);
    // The name is present only when len is above 0; it is the entry's name within the watched
    // folder, without a path.
    ASSERT_GT(first->len, 0u);
    EXPECT_STREQ(first->name, "swversion.info");
    EXPECT_FALSE(fs::exists(m_card / "CORVEXPLUS"));
}

} // namespace
