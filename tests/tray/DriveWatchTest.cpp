// Finding newly added media from mount tables.
#include "tray/DriveWatch.h"
#include "platform/MountWatch.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Checks how new media are found by comparing the mount points of two tables in the layout of
// Linux's mountinfo. The MountDiff tests pass text straight to MountPointsOf and AddedMounts; the
// DriveWatch tests put it in a file and rewrite that file between calls. Prime comes first to
// record what is already mounted, and each TakeAdded call then counts as one tick.
const char* const kBaseTable = "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                               "23 22 0:21 / /proc rw,nosuid shared:12 - proc proc rw\n"
                               "24 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw\n";

// mountinfo writes a space as the octal escape \040; the mount point must come out as "NAVI CARD".
const char* const kCardLine =
    "90 22 179:1 / /media/user/NAVI\\040CARD rw,nosuid shared:80 - vfat /dev/mmcblk0p1 rw\n";
const char* const kStickLine = "91 22 8:17 / /media/user/STICK rw,nosuid shared:81 - vfat /dev/sdb1 rw\n";

TEST(MountDiff, FindsMountsThatAppeared) {
    const auto before = platform::MountPointsOf(kBaseTable);
    const auto now = platform::MountPointsOf(std::string(kBaseTable) + kCardLine + kStickLine);
    EXPECT_EQ(platform::AddedMounts(before, now),
              (std::vector<std::string>{"/media/user/NAVI CARD", "/media/user/STICK"}));
    EXPECT_TRUE(platform::AddedMounts(now, before).empty()); // removals are not additions
    EXPECT_TRUE(platform::AddedMounts(now, now).empty());
}

TEST(MountDiff, OddTableLinesDoNotBreakTheDiff) {
    // The last line stops before the " - " separator and the file system type, so /tmp/x must not
    // be reported, while the valid stick line between the odd ones still is.
    const std::string odd = std::string(kBaseTable) + "garbage\n\n" + kStickLine + "92 22 0:50 / /tmp/x\n";
    const auto added =
        platform::AddedMounts(platform::MountPointsOf(kBaseTable), platform::MountPointsOf(odd));
    EXPECT_EQ(added, std::vector<std::string>{"/media/user/STICK"});
}

class DriveWatchTest : public ::testing::Test {
  protected:
    void Table(const std::string& text) { m_table = m_dir.Write("mountinfo", text); }

    testsupport::TempFolder m_dir;
    std::string m_table;
};

TEST_F(DriveWatchTest, MediaPresentAtStartAreNotAdded) {
    Table(std::string(kBaseTable) + kStickLine);
    // An interval of 1 makes each TakeAdded call read the table again.
    tray::DriveWatch watch(m_table, 1);
    watch.Prime();
    EXPECT_TRUE(watch.TakeAdded().empty());
}

TEST_F(DriveWatchTest, ReportsEachNewMediumOnce) {
    Table(kBaseTable);
    tray::DriveWatch watch(m_table, 1);
    watch.Prime();
    Table(std::string(kBaseTable) + kCardLine);
    EXPECT_EQ(watch.TakeAdded(), std::vector<std::string>{"/media/user/NAVI CARD"});
    EXPECT_TRUE(watch.TakeAdded().empty());
    // Pulled and plugged in again: reported again.
    Table(kBaseTable);
    // This call lets the watch see that the card is gone; without it the card would never seem to
    // have left and would not count as new.
    EXPECT_TRUE(watch.TakeAdded().empty());
    Table(std::string(kBaseTable) + kCardLine);
    EXPECT_EQ(watch.TakeAdded(), std::vector<std::string>{"/media/user/NAVI CARD"});
}

TEST_F(DriveWatchTest, RescansOnlyEveryFewTicksWithoutASignal) {
    Table(kBaseTable);
    tray::DriveWatch watch(m_table, 3);
    watch.Prime();
    Table(std::string(kBaseTable) + kStickLine);
    // The table is re-read on every third tick only.
    EXPECT_TRUE(watch.TakeAdded().empty());
    EXPECT_TRUE(watch.TakeAdded().empty());
    EXPECT_EQ(watch.TakeAdded(), std::vector<std::string>{"/media/user/STICK"});
}

} // namespace
