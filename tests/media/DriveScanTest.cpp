// The drive scan, its texts and selection rule, the install-drive checks and the drive selection
// dialog's rules, on fixture machines.
#include "media/DriveScan.h"
#include "MediaTestSupport.h"
#include "app/AppState.h"
#include "media/ChosenDrives.h"
#include "media/DetectedDrive.h"
#include "media/DriveChecks.h"
#include "media/DriveList.h"
#include "media/MediaWatch.h"
#include "media/MediumRecordsRead.h"
#include "media/SelectDeviceRules.h"

using namespace mediatest;

namespace {

// Runs the drive scan, the install-path checks and the chooser's rules against a made-up machine
// whose volumes come from declared text and a mount table, with dialog choices and messages held
// in Seams(). A scan fills a list sink with display texts, fills media::DetectedDrives() and may
// change media::Drives().selectedDrive, and the tests compare these results. The selection, the
// records in media::RecordsRead() and the seams are shared state, so the loops that compare
// messages clear them before each case. Deleting a card's folder or declaring a new card between
// two scans is how a medium goes or comes.
const char* const kNotRemovable =
    "경로설정|메모리카드가 꽂혀 있는 이동식 드라이브를 선택하여 주시기 바랍니다.";
// Expected messages are one string, the box title and its text joined by "|", so a single
// comparison covers both.
const char* const kCannotRead = "경로설정|설치 드라이브에 메모리카드가 없거나 사용할 수 "
                                "없습니다.\n\n메모리카드가 꽂혀 있는 드라이브를 선택하십시오.";

// A list widget stand-in that keeps the texts.
class RecordingList : public media::DriveListSink {
  public:
    // The same list object is passed to several scans in a row, so old texts must go here or the
    // second scan's counts would include the first scan's rows.
    void ResetDrives() override {
        texts.clear();
        current = -1;
    }
    void AddDrive(const std::string& text, const media::DetectedDrive&) override { texts.push_back(text); }
    // The index is zero-based and follows the order of the AddDrive calls; -1 means that no row is
    // current.
    void SetCurrentDrive(int index) override { current = index; }
    int CurrentDrive() const override { return current; }
    std::vector<std::string> texts;
    int current = -1;
};

std::string Selected() {
    return media::Drives().selectedDrive;
}

struct GigabyteCase {
    uint64_t bytes;
    const char* text;
};

// The byte count is first cut to whole megabytes, then divided by 1024 and rounded to two
// decimals. For 15923150848 bytes that is 15185.5 megabytes, cut to 15185, then 14.829, shown as
// 14.83. One byte less than a megabyte therefore shows as 0.00.
TEST(DetectedDriveText, GigabytesAreWholeMegabytesOver1024) {
    const GigabyteCase cases[] = {
        {.bytes = 0, .text = "0.00 GB"},
        {.bytes = (1ull << 20) - 1, .text = "0.00 GB"}, // below one megabyte counts as none
        {.bytes = 3584ull << 20, .text = "3.50 GB"},
        {.bytes = 15923150848ull, .text = "14.83 GB"},                      // a "16 GB" card
        {.bytes = (15186ull << 20) + (1ull << 20) - 1, .text = "14.83 GB"}, // the partial megabyte is dropped
        {.bytes = 64ull << 30, .text = "64.00 GB"},
    };
    for (const GigabyteCase& c : cases)
        EXPECT_EQ(media::GigabyteText(c.bytes), c.text) << c.bytes;
}

// The byte counts are kept exactly beside the rounded text, so code that needs to compare sizes
// does not have to go through "3.50 GB".
TEST(DetectedDriveText, DisplayTextNamesRootLabelFreeAndTotal) {
    platform::FreeSpace space;
    space.available = 3584ull << 20;
    space.total = 15923150848ull;
    const media::DetectedDrive d = media::MakeDetectedDrive("E:\\", "NAVI", space);
    EXPECT_EQ(d.displayText, "E:\\ [NAVI] - 3.50 GB / 14.83 GB");
    EXPECT_EQ(d.freeBytes, space.available);
    EXPECT_EQ(d.totalBytes, space.total);
}

// The label may hold at most 259 bytes. With three-byte characters 86 of them fit (258 bytes), and
// a plain cut at 259 would leave one stray byte of the next character; the remainder check catches
// that.
TEST(DetectedDriveText, OverlongLabelIsCutAtACharacterBoundary) {
    std::string label;
    for (int i = 0; i < 100; ++i)
        label += "가"; // 300 bytes of three-byte characters
    const media::DetectedDrive d = media::MakeDetectedDrive("E:\\", label, {});
    EXPECT_LE(d.label.size(), 259u);
    EXPECT_EQ(d.label.size() % 3, 0u);
}

class DriveScanTest : public MediaFixture {};

// F: is declared before E:, so the expected order shows that rows are sorted by letter and not by
// declaration. The fixed volume G: must not appear although its folder exists.
TEST_F(DriveScanTest, ListsRemovableVolumesWithTheirTextsInLetterOrder) {
    DeclareCard('F', "card2", "MAPS", "2G");
    DeclareCard('E', "card1", "NAVI", "2G");
    // Declare takes the whole text of declared volumes, so the current text is read back and put
    // in front; otherwise the two cards above would be lost.
    Declare(ReadFile(m_declared) + "G: " + (Tmp() / "fixed").string() + " fixed DATA 2G\n");
    fs::create_directories(Tmp() / "fixed");
    RecordingList list;
    EXPECT_EQ(media::ScanRemovableDrives(list), 2);
    ASSERT_EQ(list.texts.size(), 2u);
    EXPECT_EQ(list.texts[0], "E:\\ [NAVI] - 2.00 GB / 2.00 GB");
    EXPECT_EQ(list.texts[1], "F:\\ [MAPS] - 2.00 GB / 2.00 GB");
    ASSERT_EQ(media::DetectedDrives().size(), 2u);
    EXPECT_EQ(media::DetectedDrives()[1].label, "MAPS");
}

// The 3 MB file leaves 4093 of 4096 megabytes, which is 3.997 GB and rounds to "4.00 GB". The text
// cannot show the difference, so the exact freeBytes is compared as well.
TEST_F(DriveScanTest, FreeSpaceOfADeclaredCardIsCapacityMinusItsFiles) {
    const std::string card = DeclareCard('E', "card", "NAVI", "4G");
    WriteFile(fs::path(card) / "NAVI/big.dat", std::string(3u << 20, 'x'));
    RecordingList list;
    ASSERT_EQ(media::ScanRemovableDrives(list), 1);
    EXPECT_EQ(media::DetectedDrives()[0].freeBytes, (4ull << 30) - (3u << 20));
    EXPECT_EQ(list.texts[0], "E:\\ [NAVI] - 4.00 GB / 4.00 GB");
}

TEST_F(DriveScanTest, RealRemovableDeviceIsListedAndAReaderWithoutCardIsNot) {
    fs::create_directories(Tmp() / "usb");
    WriteFile(Tmp() / "dev/sdz1", "");
    // The volume label comes from the name of a by-label link that leads to the device node; the
    // relative target resolves to dev/sdz1 in the test's own device folder.
    fs::create_symlink("../../sdz1", Tmp() / "dev/disk/by-label/STICK");
    // Both mounts are on removable devices, but the folder of the second one is never created,
    // which is how a reader without a card looks to the scan.
    SetMounts(MountLine(40, "65:145", "/dev/sdz1", (Tmp() / "usb").string()) +
              MountLine(41, "179:1", "/dev/mmcblk0p1", (Tmp() / "reader-without-card").string()));
    RecordingList list;
    EXPECT_EQ(media::ScanRemovableDrives(list), 1);
    ASSERT_EQ(list.texts.size(), 1u);
    // Only the start of the text is compared, because the sizes belong to the real file system
    // under the temporary folder and differ between machines. rfind with position 0 is a "starts
    // with" test.
    EXPECT_EQ(list.texts[0].rfind("D:\\ [STICK] - ", 0), 0u) << list.texts[0];
}

TEST_F(DriveScanTest, SelectionRuleByCount) {
    // Q: is no drive of this machine, so it serves as a marker: if it is still selected after a
    // scan, that scan left the selection alone.
    media::Drives().selectedDrive = "Q:\\";
    media::RecordsRead().firmwareVersion = "ALDER.1";
    media::RecordsRead().sdVersion = "ALDER.1";
    RecordingList list;

    // Two drives: the user chooses; nothing changes.
    DeclareCard('E', "e");
    DeclareCard('F', "f");
    EXPECT_EQ(media::ScanRemovableDrives(list), 2);
    EXPECT_EQ(Selected(), "Q:\\");

    // One drive: it becomes the selection without asking.
    fs::remove_all(Tmp() / "f");
    // A single drive replaces even an existing selection. The version texts stay, since this scan
    // changes the selection without reading the new drive's records.
    EXPECT_EQ(media::ScanRemovableDrives(list), 1);
    EXPECT_EQ(Selected(), "E:\\");
    EXPECT_EQ(media::RecordsRead().firmwareVersion, "ALDER.1");

    // None: the selection and the medium's versions are forgotten.
    fs::remove_all(Tmp() / "e");
    EXPECT_EQ(media::ScanRemovableDrives(list), 0);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(media::RecordsRead().firmwareVersion, "");
    EXPECT_EQ(media::RecordsRead().sdVersion, "");
    EXPECT_TRUE(media::DetectedDrives().empty());
}

// The variant for the main window marks a row as current but does not select it. Q: is not among
// the drives found, so the firmware record decides, and F: is row 1 after E: at row 0. Only
// SelectCurrentDrive turns that row into the selection.
TEST_F(DriveScanTest, MainVariantPrefersTheDriveWithAFirmwareRecord) {
    DeclareCard('E', "e");
    const std::string f = DeclareCard('F', "f");
    WriteFile(fs::path(f) / "swversion/swversion.info", "ALDER.1.2.3.4.STD");
    media::Drives().selectedDrive = "Q:\\";
    media::ThrowAwayDriveList list;
    EXPECT_EQ(media::ScanRemovableDrivesForMain(list), 2);
    EXPECT_EQ(list.CurrentDrive(), 1);
    EXPECT_EQ(Selected(), "Q:\\");
    EXPECT_TRUE(media::SelectCurrentDrive(list));
    EXPECT_EQ(Selected(), "F:\\");
}

// The drive picked in the chooser stays the one updated, even when another one has a record.
TEST_F(DriveScanTest, MainVariantKeepsTheDriveTheUserChose) {
    const std::string e = DeclareCard('E', "e");
    WriteFile(fs::path(e) / "swversion/swversion.info", "ALDER.1.2.3.4.STD");
    DeclareCard('F', "f");
    // E: would win by its record as row 0, so current row 1 can only come from the earlier choice
    // of F:.
    media::Drives().selectedDrive = "F:\\";
    media::ThrowAwayDriveList list;
    EXPECT_EQ(media::ScanRemovableDrivesForMain(list), 2);
    EXPECT_EQ(list.CurrentDrive(), 1);
    EXPECT_TRUE(media::SelectCurrentDrive(list));
    EXPECT_EQ(Selected(), "F:\\");
}

// Differs from ScanRemovableDrives, which also clears the version texts when no drive is left.
// With an empty list there is no current row, so SelectCurrentDrive reports false.
TEST_F(DriveScanTest, MainVariantWithoutDrivesKeepsTheMediumTexts) {
    media::Drives().selectedDrive = "E:\\";
    media::RecordsRead().firmwareVersion = "ALDER.1";
    media::ThrowAwayDriveList list;
    EXPECT_EQ(media::ScanRemovableDrivesForMain(list), 0);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(media::RecordsRead().firmwareVersion, "ALDER.1");
    EXPECT_FALSE(media::SelectCurrentDrive(list));
}

// The install drive wins as soon as it is set, while the selection still says E:. It is stored as
// "F:" without a backslash, and TargetDriveRoot adds the one that a root needs.
TEST_F(DriveScanTest, TargetDriveLetterPrefersTheInstallDrive) {
    media::Drives().selectedDrive = "E:\\";
    EXPECT_EQ(media::TargetDriveLetter(), 'E');
    EXPECT_EQ(media::TargetDriveRoot(), "E:\\");
    media::Drives().installDrive = "F:";
    EXPECT_EQ(media::TargetDriveLetter(), 'F');
    EXPECT_EQ(media::TargetDriveRoot(), "F:\\");
}

// E: a card; D: a removable reader whose mount point is gone; G: a declared fixed volume.
class InstallPathTest : public MediaFixture {
  protected:
    // The base SetUp has to come first, since the folders and declarations below build on its
    // temporary folder. The reader's folder is deliberately not created, while that of G: is, so
    // D: fails for want of a medium and G: only for being fixed.
    void SetUp() override {
        MediaFixture::SetUp();
        SetMounts(MountLine(41, "179:1", "/dev/mmcblk0p1", (Tmp() / "reader-without-card").string()));
        DeclareCard('E', "card");
        fs::create_directories(Tmp() / "fixed");
        Declare(ReadFile(m_declared) + "G: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    }
    std::vector<std::string> Messages() { return Seams().messages; }
};

struct CheckCase {
    const char* path;
    int allDrives;
    bool accepted;
    const char* message; // nullptr: none
};

// The removable test comes before the readable test. With allDrives 0 the absent Q: is therefore
// reported as not removable, and with allDrives 1 that test is skipped and Q: fails as unreadable.
// An empty path is refused without a message.
TEST_F(InstallPathTest, CheckInstallPathCases) {
    const CheckCase cases[] = {
        {.path = "", .allDrives = 0, .accepted = false, .message = nullptr},
        {.path = "E:", .allDrives = 0, .accepted = true, .message = nullptr},
        {.path = "E:\\", .allDrives = 0, .accepted = true, .message = nullptr},
        {.path = "C:", .allDrives = 0, .accepted = false, .message = kNotRemovable},
        {.path = "G:", .allDrives = 0, .accepted = false, .message = kNotRemovable},
        {.path = "Q:", .allDrives = 0, .accepted = false, .message = kNotRemovable},
        {.path = "D:", .allDrives = 0, .accepted = false, .message = kCannotRead},
        {.path = "C:", .allDrives = 1, .accepted = true, .message = nullptr},
        {.path = "G:", .allDrives = 1, .accepted = true, .message = nullptr},
        {.path = "Q:", .allDrives = 1, .accepted = false, .message = kCannotRead},
    };
    for (const CheckCase& c : cases) {
        Seams().messages.clear();
        media::Drives().allDrives.store(c.allDrives);
        EXPECT_EQ(media::CheckInstallPath(c.path), c.accepted) << c.path << " all=" << c.allDrives;
        if (c.message) {
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.path;
        } else {
            EXPECT_TRUE(Messages().empty()) << c.path;
        }
    }
}

// Each refused choice shows its own message and opens the dialog again: C: is not removable, D:
// has no card, E: passes. Only the accepted drive is written to the output.
TEST_F(InstallPathTest, SelectInstallDriveAsksAgainUntilTheDrivePasses) {
    Seams().dialogChoices = {"C:", "D:", "E:"};
    std::string drive;
    EXPECT_TRUE(media::SelectInstallDrive(drive));
    EXPECT_EQ(drive, "E:");
    EXPECT_EQ(Messages(), (std::vector<std::string>{kNotRemovable, kCannotRead}));
}

// After the one queued choice is refused, the next dialog finds no choice left, which counts as
// cancelling. The caller's string must then keep its old value.
TEST_F(InstallPathTest, SelectInstallDriveGivesUpWhenTheDialogIsCancelled) {
    Seams().dialogChoices = {"C:"};
    std::string drive = "unchanged";
    EXPECT_FALSE(media::SelectInstallDrive(drive));
    EXPECT_EQ(drive, "unchanged");
}

TEST_F(InstallPathTest, DialogListsRemovableDrivesAndFixedOnesOnRequest) {
    std::vector<media::SelectDeviceEntry> entries;
    // The second argument adds fixed drives and the third allows a message when nothing is found.
    // D: is offered here although the scan leaves out a reader without a card; AcceptChosenDrive
    // turns it down later.
    ASSERT_TRUE(media::FillSelectDeviceList(entries, false, true));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].letter, 'D');
    EXPECT_EQ(entries[1].text, "E: 드라이브에 설치");
    // The vector still holds D and E from the first call, so "CDEG" also shows that the list is
    // replaced and not appended to.
    ASSERT_TRUE(media::FillSelectDeviceList(entries, true, true));
    std::string letters;
    for (const auto& e : entries)
        letters += e.letter;
    EXPECT_EQ(letters, "CDEG");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DriveScanTest, DialogWithoutRemovableDrivesSaysSoOnlyWhenAsked) {
    std::vector<media::SelectDeviceEntry> entries;
    EXPECT_FALSE(media::FillSelectDeviceList(entries, false, false));
    EXPECT_TRUE(Seams().messages.empty());
    EXPECT_FALSE(media::FillSelectDeviceList(entries, false, true));
    EXPECT_EQ(
        Seams().messages,
        std::vector<std::string>{
            "장치인식 실패|이동식 드라이브가 존재하지 않습니다.\n\nPC와 연결 후에 재시도 하시길 바랍니다."});
}

struct AcceptCase {
    char letter;
    bool allDrives;
    int answer; // of the Yes/No question
    bool accepted;
    const char* message;
};

// In the normal mode a fixed drive is refused outright. With all drives allowed it becomes a
// Yes/No question and the answer decides. E: is accepted with answer 0 because a removable drive
// with a card never leads to the question.
TEST_F(InstallPathTest, DialogOkChecks) {
    const char* const missing = "드라이브 선택|선택된 드라이브에 메모리카드가 없거나, 사용할 수 "
                                "없습니다.\n\n메모리카드가 꽂혀 있는 드라이브를 선택하십시오.";
    const char* const fixed = "드라이브 선택|선택된 드라이브는 이동식 드라이브가 아닙니다.\n\n메모리카드가 "
                              "꽂혀 있는 드라이브를 선택하십시오.";
    const char* const question = "드라이브 선택|선택된 드라이브는 이동식 드라이브가 아닙니다.\n기존 데이터가 "
                                 "삭제될 수 있으니, 사용에 주의하시기 "
                                 "바랍니다.\n\n계속하시겠습니까?";
    const AcceptCase cases[] = {
        {.letter = 'E', .allDrives = false, .answer = 1, .accepted = true, .message = nullptr},
        {.letter = 'D', .allDrives = false, .answer = 1, .accepted = false, .message = missing},
        {.letter = 'C', .allDrives = false, .answer = 1, .accepted = false, .message = fixed},
        {.letter = 'E', .allDrives = true, .answer = 0, .accepted = true, .message = nullptr},
        {.letter = 'C', .allDrives = true, .answer = 1, .accepted = true, .message = question},
        {.letter = 'C', .allDrives = true, .answer = 0, .accepted = false, .message = question},
    };
    for (const AcceptCase& c : cases) {
        Seams().messages.clear();
        Seams().messageAnswer = c.answer;
        EXPECT_EQ(media::AcceptChosenDrive(c.letter, c.allDrives), c.accepted) << c.letter << c.allDrives;
        if (c.message) {
            EXPECT_EQ(Messages(), std::vector<std::string>{c.message}) << c.letter;
        } else {
            EXPECT_TRUE(Messages().empty()) << c.letter;
        }
    }
}

// The watch compares each tick with what it saw before, so the ticks must run in this order on one
// object: empty machine, arrival, no change, removal.
TEST_F(DriveScanTest, WatchReadsTheRecordsWhenAMediumArrives) {
    media::MediaWatch watch(0);
    media::MediaWatchResult r = watch.Tick();
    EXPECT_FALSE(r.changed);

    const std::string card = DeclareCard('E', "card");
    WriteFile(fs::path(card) / "swversion/swversion.info", "ALDER.1.2.3.4.STD");
    Seams().matcherResult = true;
    r = watch.Tick();
    EXPECT_TRUE(r.arrived && r.changed && r.firmwareRead && r.selectedFromMedium);
    EXPECT_EQ(media::RecordsRead().modelCode, "ALDER");
    // The matcher gets the first and last parts of the record: "ALDER.1.2.3.4.STD" becomes
    // "ALDER|STD".
    EXPECT_EQ(Seams().matcherCalls, std::vector<std::string>{"ALDER|STD"});

    r = watch.Tick(); // nothing new: the records are not read again
    EXPECT_FALSE(r.changed || r.arrived);
    EXPECT_EQ(Seams().matcherCalls.size(), 1u);

    fs::remove_all(card);
    r = watch.Tick();
    EXPECT_TRUE(r.gone && r.changed);
    EXPECT_EQ(Selected(), "");
}

} // namespace
