// Paths and drives as the user knows them: a folder of the computer in the system's own form, a
// medium by its letter and label, a path inside an update with the system's separator.
#include <gtest/gtest.h>

#include <string>

#include "screens/ShownPath.h"
#include "tests/media/MediaTestSupport.h"

namespace {

class ShownPathTest : public mediatest::MediaFixture {};

TEST_F(ShownPathTest, FoldersInTheSystemsFormMediaByLetterAndLabel) {
    DeclareCard('E', "card", "NAVI", "16G");
    const struct {
        std::string path, shown;
    } cases[] = {
        {.path = "C:\\home\\kim\\MirevoQRNB\\Download\\ALDER_AL24",
         .shown = "/home/kim/MirevoQRNB/Download/ALDER_AL24"},
        {.path = "C:\\", .shown = "/"},
        {.path = "E:\\NAVI\\ZQ\\map.dat", .shown = "E: [NAVI] NAVI/ZQ/map.dat"},
        {.path = "E:\\", .shown = "E: [NAVI]"},
        {.path = "\\NAVI\\ZQ\\map.dat", .shown = "NAVI/ZQ/map.dat"},
        {.path = "map2.dat", .shown = "map2.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screens::ShownPath(c.path), c.shown) << c.path;
}

// A download folder set in the system's own form reaches the screens without a drive letter; it is
// a folder of the computer, not a path inside an update, and keeps its leading separator.
TEST_F(ShownPathTest, FoldersKeepTheirRootWithOrWithoutADriveLetter) {
    DeclareCard('E', "card", "NAVI", "16G");
    const struct {
        std::string folder, shown;
    } cases[] = {
        {.folder = "\\tmp\\dl\\ALDER_AL24", .shown = "/tmp/dl/ALDER_AL24"},
        {.folder = "C:\\home\\kim\\Download\\ALDER_AL24", .shown = "/home/kim/Download/ALDER_AL24"},
        {.folder = "E:\\Download\\ALDER_AL24", .shown = "E: [NAVI] Download/ALDER_AL24"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(screens::ShownFolder(c.folder), c.shown) << c.folder;
}

TEST(ShownDrive, LetterLabelAndSize) {
    EXPECT_EQ(screens::ShownDriveRow("E:\\", "NAVI", 16ull << 30), "E: [NAVI]  16.00 GB");
    EXPECT_EQ(screens::ShownDriveRow("F:\\", "", 15923150848ull), "F:  14.83 GB");
    EXPECT_EQ(screens::ShownDrive("E:", "NAVI"), "E: [NAVI]");
}

} // namespace
