// Mount diffs for device arrival and removal.
#include "platform/MountWatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using platform_test::WriteFile;

namespace {

// Feeds sample mount table lines to the parser and to MountWatch, rewriting a temporary table file
// between polls so that drives seem to come and go. The first poll only sets the state that later
// ones are compared with.
const std::string kRoot = "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
const std::string kCard =
    "40 22 8:17 / /media/u/NAVI\\040CARD rw,nosuid shared:9 master:2 - vfat /dev/sdb1 rw\n";
const std::string kStick = "41 22 8:33 / /media/u/STICK rw - vfat /dev/sdc1 rw\n";

TEST(MountWatch, MountPointsDecodeEscapesAndSkipBrokenLines) {
    // The table writes a space as the octal escape \040, which must come back as a real space.
    // Lines with too few fields are skipped without ending the parse.
    const auto points = platform::MountPointsOf(kRoot + "garbage line\n" + kCard + "1 2 3\n");
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/media/u/NAVI CARD"}));
    // Only the second list's new entries are returned, in its order.
    EXPECT_EQ(platform::AddedMounts({"/", "/a"}, {"/", "/b", "/a", "/c"}),
              (std::vector<std::string>{"/b", "/c"}));
}

TEST(MountWatch, PollReportsArrivalsAndRemovalsAfterTheFirstLook) {
    platform_test::TempFolder tmp;
    const std::string table = tmp / "mountinfo";
    WriteFile(table, kRoot + kCard);
    platform::MountWatch watch(table);
    EXPECT_FALSE(watch.Poll().Any()); // what was there before is not an arrival
    EXPECT_FALSE(watch.Poll().Any());

    WriteFile(table, kRoot + kCard + kStick);
    platform::MountChanges changes = watch.Poll();
    EXPECT_EQ(changes.added, std::vector<std::string>{"/media/u/STICK"});
    EXPECT_TRUE(changes.removed.empty());

    WriteFile(table, kRoot + kStick);
    changes = watch.Poll();
    EXPECT_TRUE(changes.added.empty());
    EXPECT_EQ(changes.removed, std::vector<std::string>{"/media/u/NAVI CARD"});
}

} // namespace
