// The drive chooser: two cards listed with the first current, the drop-down choice, OK going on
// to the start screen, and the one-second install-drive check.
#include <gtest/gtest.h>

#include "ScreensMainFixture.h"
#include "media/ChosenDrives.h"
#include "media/DriveList.h"
#include "screens/chooser/DriveChooser.h"
#include "screens/chooser/UI_SPLASH.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"

namespace {

using screens::ScreenKind;
using screenstest::Opened;

class ChooserTest : public screenstest::ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Card('E', "first");
        Card('F', "second");
    }
    static UI_SPLASH* Chooser() { return screens::DriveChooserView(); }
    static void Click(int x, int y) {
        UI_MouseDown(x, y, 1);
        UI_MouseUp(x, y, 0);
    }
    static std::string Selected() { return media::Drives().selectedDrive; }
};

TEST_F(ChooserTest, ListsBothCardsWithTheFirstCurrentAndOkTakesTheChosenOne) {
    media::Drives().installDrive = "E:";
    media::Drives().selectedDrive = "F:\\"; // kept until the user picks
    screens::ShowDriveChooser();
    ASSERT_NE(Chooser(), nullptr);
    UILIST& list = Chooser()->List();
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Current(), 0);
    // The drive as the user knows it (letter, label, size), not the program's "E:\\" form.
    EXPECT_EQ(list.ItemText(0).rfind("E: [NAVI]  ", 0), 0u) << list.ItemText(0);
    EXPECT_NE(list.ItemText(0).find(" GB"), std::string::npos) << list.ItemText(0);
    EXPECT_EQ(Chooser()->FieldText(), list.ItemText(0));
    EXPECT_EQ(Selected(), "F:\\");
    EXPECT_FALSE(Chooser()->ListOpen());

    Click(300, 172); // the field opens the list
    EXPECT_TRUE(Chooser()->ListOpen());
    EXPECT_EQ(Selected(), "E:\\");

    const XRECT rows = Chooser()->ListRect();
    Click(300, rows.top + 25 + 12); // the second row
    EXPECT_FALSE(Chooser()->ListOpen());
    EXPECT_EQ(Selected(), "F:\\");
    EXPECT_EQ(Chooser()->FieldText(), list.ItemText(1));

    Click(579, 172); // the choose button opens it again, and closes it
    EXPECT_TRUE(Chooser()->ListOpen());
    Click(579, 172);
    EXPECT_FALSE(Chooser()->ListOpen());

    const XRECT ok = Chooser()->OkRect();
    EXPECT_EQ(ok.left, 400);
    EXPECT_EQ(ok.top, rows.bottom + 20);
    Click(450, ok.top + 15);
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Selected(), "F:\\");
    EXPECT_EQ(Opened(), std::vector<ScreenKind>{ScreenKind::Main});
}

TEST_F(ChooserTest, ACardPluggedInWhileOpenShowsOnlyWhenShownAgain) {
    screens::ShowDriveChooser();
    Card('G', "third");
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(Chooser()->List().ItemCount(), 2);
    screens::ShowDriveChooser();
    EXPECT_EQ(Chooser()->List().ItemCount(), 3);
}

TEST_F(ChooserTest, AValidInstallDriveLeavesTheChoiceToTheUser) {
    media::Drives().installDrive = "E:";
    screens::ShowDriveChooser();
    EXPECT_EQ(host.timers.count(UI_SPLASH::kTimerId), 1u);
    EXPECT_EQ(host.timers[UI_SPLASH::kTimerId], 1000);
    ASSERT_TRUE(host.Fire(UI_SPLASH::kTimerId));
    EXPECT_EQ(host.timers.count(UI_SPLASH::kTimerId), 0u); // one shot
    EXPECT_NE(Chooser(), nullptr);
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(mediatest::Seams().messages.empty());
}

TEST_F(ChooserTest, WithoutAnInstallDriveTheSelectionDialogTakesOverThenTheStartScreen) {
    mediatest::Seams().dialogChoices = {"F:"};
    screens::ShowDriveChooser();
    ASSERT_TRUE(host.Fire(UI_SPLASH::kTimerId));
    UI_CollectDestroyed();
    EXPECT_EQ(media::Drives().installDrive, "F:");
    EXPECT_EQ(media::Drives().selectedDrive, "F:\\"); // the drive chosen is the medium read and updated
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Opened(), std::vector<ScreenKind>{ScreenKind::Main});
    EXPECT_FALSE(host.Fire(UI_SPLASH::kTimerId));
}

TEST_F(ChooserTest, GivingUpTheSelectionDialogStillGoesOnToTheStartScreen) {
    screens::ShowDriveChooser(); // no dialog choice: the user gives up
    ASSERT_TRUE(host.Fire(UI_SPLASH::kTimerId));
    EXPECT_EQ(media::Drives().installDrive, "");
    EXPECT_EQ(Chooser(), nullptr);
    EXPECT_EQ(Opened(), std::vector<ScreenKind>{ScreenKind::Main});
}

TEST_F(ChooserTest, ClosingTheChooserKillsItsTimer) {
    screens::ShowDriveChooser();
    screens::CloseDriveChooser();
    UI_CollectDestroyed();
    EXPECT_EQ(host.timers.count(UI_SPLASH::kTimerId), 0u);
    EXPECT_FALSE(host.Fire(UI_SPLASH::kTimerId));
}

} // namespace
