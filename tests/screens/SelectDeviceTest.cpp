// The drive selection dialog: what it lists, the check box, the checks of "선 택", the refill when
// drives come and go, and a modal run answered through the input routing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "SelectDeviceFixture.h"
#include "media/ChosenDrives.h"
#include "screens/CSelectDevice.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"

namespace {

using mediatest::Seams;

// Checks the drive selection dialog mostly by calling its handlers directly, and in the last test
// through ShowSelectDeviceDialog with scripted input. The fixture supplies the drives E: (card)
// and G: (fixed), and Seams() records the messages shown and supplies the answer to a question.
// The "all drives" flag is shared state outside the dialog: InitDialog picks it up and the check
// box writes it back, so it has to be set before a dialog is initialised.
const char* const kNoDrive =
    "장치인식 실패|이동식 드라이브가 존재하지 않습니다.\n\nPC와 연결 후에 재시도 하시길 바랍니다.";
const char* const kMissing =
    "드라이브 선택|선택된 드라이브에 메모리카드가 없거나, 사용할 수 없습니다.\n\n메모리카드가 "
    "꽂혀 있는 드라이브를 선택하십시오.";

TEST_F(SelectDeviceTest, ListsRemovableDrivesAndTheCheckBoxAddsFixedOnes) {
    CSelectDevice dialog;
    dialog.InitDialog();
    ASSERT_TRUE(dialog.FillList(true));
    EXPECT_EQ(Letters(dialog), "E");
    // The row names the drive as the user knows it: letter, label and size.
    EXPECT_EQ(dialog.List().ItemText(0), "E: [NAVI]  16.00 GB 드라이브에 설치");
    EXPECT_EQ(Chosen(dialog), 'E');
    EXPECT_FALSE(dialog.AllDrivesTicked());

    dialog.AllDrivesClicked();
    EXPECT_TRUE(dialog.AllDrivesTicked());
    EXPECT_EQ(media::Drives().allDrives.load(), 1);
    // With the fixed drives C: comes first, so E: moves from row 0 to row 1. The choice therefore
    // has to be kept by letter and not by row.
    EXPECT_EQ(Letters(dialog), "CEG");
    EXPECT_EQ(Chosen(dialog), 'E'); // the choice survives the refill

    // The flag lives for the run: a dialog opened later starts ticked.
    CSelectDevice later;
    later.InitDialog();
    EXPECT_TRUE(later.AllDrivesTicked());
    // The later dialog starts ticked, so this click clears the flag and takes C: and G: off its
    // list again.
    later.AllDrivesClicked();
    EXPECT_EQ(media::Drives().allDrives.load(), 0);
    EXPECT_EQ(Letters(later), "E");
    EXPECT_TRUE(Seams().messages.empty());
}

struct ChooseCase {
    const char* name;
    bool allDrives;
    char letter;
    bool removeMedium; // the card is pulled after the list was filled
    int answer;        // what a Yes/No question is answered
    bool accepted;
    std::vector<std::string> messages;
};

// Picks a drive in a filled list and presses the choose button. The rows show that the question
// depends on the drive and not on the flag: with all drives listed, G: asks and E: does not.
TEST_F(SelectDeviceTest, ChooseChecksTheDrive) {
    const std::string question =
        "드라이브 선택|선택된 드라이브는 이동식 드라이브가 아닙니다.\n기존 데이터가 삭제될 수 있으니, 사용에 "
        "주의하시기 바랍니다.\n\n계속하시겠습니까?";
    const ChooseCase cases[] = {
        {.name = "card",
         .allDrives = false,
         .letter = 'E',
         .removeMedium = false,
         .answer = 1,
         .accepted = true,
         .messages = {}},
        {.name = "card pulled",
         .allDrives = false,
         .letter = 'E',
         .removeMedium = true,
         .answer = 1,
         .accepted = false,
         .messages = {kMissing}},
        {.name = "fixed, answered no",
         .allDrives = true,
         .letter = 'G',
         .removeMedium = false,
         .answer = 0,
         .accepted = false,
         .messages = {question}},
        {.name = "fixed, answered yes",
         .allDrives = true,
         .letter = 'G',
         .removeMedium = false,
         .answer = 1,
         .accepted = true,
         .messages = {question}},
        {.name = "card with all drives",
         .allDrives = true,
         .letter = 'E',
         .removeMedium = false,
         .answer = 1,
         .accepted = true,
         .messages = {}},
    };
    for (const ChooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The "card pulled" row deletes the folder, so it is made again for the rows that follow.
        fs::create_directories(m_card);
        media::Drives().allDrives.store(c.allDrives ? 1 : 0);
        CSelectDevice dialog;
        dialog.InitDialog();
        dialog.FillList(false);
        for (int i = 0; i < dialog.List().ItemCount(); ++i) {
            if (dialog.List().ItemData(i) == c.letter)
                dialog.List().SetCurrent(i);
        }
        ASSERT_EQ(Chosen(dialog), c.letter);
        // Pulled only after the fill, so the list still offers E: and ChooseClicked has to look at
        // the medium itself.
        if (c.removeMedium)
            fs::remove_all(m_card);
        // Drops anything recorded earlier, so the comparison below sees only the messages of this
        // choice.
        Seams().messages.clear();
        Seams().messageAnswer = c.answer;
        EXPECT_EQ(dialog.ChooseClicked(), c.accepted);
        // A refused choice must leave the text empty, not hold the drive that was turned down.
        EXPECT_EQ(dialog.DriveText(), c.accepted ? std::string(1, c.letter) + ":" : "");
        EXPECT_EQ(Seams().messages, c.messages);
    }
    // Seams() outlives this test, so the answer is left at yes whatever the last row used.
    Seams().messageAnswer = 1;
}

// The one removable drive is gone, so FillList(true) reports the empty list once. Choosing
// afterwards must be refused without a second message.
TEST_F(SelectDeviceTest, ChooseWithoutAnEntryDoesNothing) {
    fs::remove_all(m_card);
    CSelectDevice dialog;
    dialog.InitDialog();
    EXPECT_FALSE(dialog.FillList(true));
    EXPECT_EQ(Seams().messages, std::vector<std::string>{kNoDrive});
    Seams().messages.clear();
    EXPECT_FALSE(dialog.ChooseClicked());
    EXPECT_TRUE(Seams().messages.empty());
}

TEST_F(SelectDeviceTest, DrivesComingAndGoingRefillTheListWithoutMessages) {
    fs::remove_all(m_card);
    CSelectDevice dialog;
    dialog.InitDialog();
    dialog.FillList(true);
    // The opening fill has recorded its "no drive" message; clearing it lets the last check prove
    // that the ticks added none.
    Seams().messages.clear();

    fs::create_directories(m_card);
    const std::string second = DeclareCard('F', "second");
    Declare(mediatest::ReadFile(m_declared) + "E: " + m_card + " removable NAVI\n");
    dialog.OnTick();
    EXPECT_EQ(Letters(dialog), "EF");
    EXPECT_EQ(Chosen(dialog), 'E');
    // F: is chosen on row 1. When E: goes, F: moves up to row 0 and must still be the chosen one.
    dialog.List().SetCurrent(1);

    fs::remove_all(m_card);
    dialog.OnTick();
    EXPECT_EQ(Letters(dialog), "F");
    EXPECT_EQ(Chosen(dialog), 'F');

    fs::remove_all(second);
    dialog.OnTick();
    EXPECT_EQ(Letters(dialog), "");
    // An empty list has no current row, which Chosen turns into 0.
    EXPECT_EQ(Chosen(dialog), 0);
    EXPECT_TRUE(Seams().messages.empty());
}

TEST_F(SelectDeviceTest, ModalRunEndsWithTheDriveOrGivesUpOnEscape) {
    auto* screen = UI_Create<CSelectDevice>(); // any view stands for the screen underneath
    UI_SetRoot(screen);
    UI_Show(screen, nullptr);
    UI_Activate(screen, nullptr);
    // Returns a step for the script that presses and releases one key, so each press is handled as
    // a whole.
    const auto press = [](int key) {
        return [key] {
            UI_KeyDown(key);
            UI_KeyUp(key);
        };
    };

    // The script must be set before the call, since ShowSelectDeviceDialog returns only once the
    // dialog has ended and the steps are what ends it.
    host.script = {press(13)};
    std::string drive;
    ASSERT_TRUE(ShowSelectDeviceDialog(drive));
    EXPECT_EQ(drive, "E:");
    EXPECT_EQ(UI_GetCurrent(), screen); // the screen underneath is current again

    host.script = {press(27)};
    // A value no drive could have, to show that giving up leaves the caller's string alone.
    drive = "unchanged";
    EXPECT_FALSE(ShowSelectDeviceDialog(drive));
    EXPECT_EQ(drive, "unchanged");

    // Ticking the box with the pointer (centre of the check box, in screen coordinates).
    CSelectDevice probe;
    probe.InitDialog();
    const XRECT box = probe.Buttons().ItemById(CSelectDevice::kAllDrivesId)->Rect();
    // The button's rectangle is relative to the dialog, so the dialog's own position is added. The
    // point lies 8 pixels in from the left edge and halfway down. The probe is never shown; it
    // only tells where the real dialog will have its box.
    const int x = probe.Left() + box.left + 8, y = probe.Top() + (box.top + box.bottom) / 2;
    host.script = {[x, y] { UI_MouseDown(x, y, 1); }, [x, y] { UI_MouseUp(x, y, 1); }, press(27)};
    EXPECT_FALSE(ShowSelectDeviceDialog(drive));
    // The tick counts at once: the flag stays set although the dialog was left without a choice.
    EXPECT_EQ(media::Drives().allDrives.load(), 1);
}

} // namespace
