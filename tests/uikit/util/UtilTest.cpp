/*
 * Checks the small helpers for ticks, paths, text lines, record lists and files by comparing exact
 * return values and error texts. The tick interval and the folders are set through free functions
 * and stay set between calls, so each of those tests sets its own values first. The file tests
 * share a fixture that makes a ten-byte temporary file, and each one opens it with its own
 * XMAPFILE. Within a test the order of calls matters, because the file offset carries over from
 * one step to the next.
 */
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/LineFields.h"
#include "base/XMAPFILE.h"
#include "base/XSTRLIST.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

TEST(UiClock, SecondsToTicks) {
    UI_SetTickInterval(250);
    EXPECT_EQ(UI_SecondsToTicks(0), 1u);
    // At an interval of 250, three seconds give 3 * 1000 / 250 = 12 ticks, while zero seconds
    // still gives 1.
    EXPECT_EQ(UI_SecondsToTicks(3), 12u);
    UI_SetTickInterval(1000);
    EXPECT_EQ(UI_SecondsToTicks(3), 3u);
}

TEST(UiPaths, BuildersJoinAndTurnSlashes) {
    UI_SetAppFolder("/opt/app");
    UI_SetDataFolder("/opt/app\\HALVIK");
    UI_SetImageSubfolder("\\IMAGE");
    EXPECT_STREQ(UI_AppPath("\\debug_log.txt"), "\\opt\\app\\debug_log.txt");
    // The data folder's forward slash survives here, whereas UI_AppPath turns the slashes of its
    // folder into backslashes.
    EXPECT_STREQ(UI_ImagePath("\\zq-pell2021.uib"), "/opt/app\\HALVIK\\IMAGE\\zq-pell2021.uib");
}

TEST(UiLine, TrimAndSplit) {
    char text[] = " \t word \t\r\n";
    EXPECT_STREQ(UI_Trim(text), "word");

    char line[] = "alpha,beta,gamma\r\n";
    char* fields[5] = {};
    ASSERT_EQ(UI_Split(line, ',', fields, 5), 3);
    EXPECT_STREQ(fields[0], "alpha");
    EXPECT_STREQ(fields[1], "beta");
    EXPECT_STREQ(fields[2], "gamma");

    char capped[] = "a.b.c.d";
    // With room for two fields the second takes the unsplit rest, separators included.
    ASSERT_EQ(UI_Split(capped, '.', fields, 2), 2);
    EXPECT_STREQ(fields[1], "b.c.d");

    char empty[] = "";
    ASSERT_EQ(UI_Split(empty, ',', fields, 5), 1);
    EXPECT_STREQ(fields[0], "");
}

TEST(XSTRLIST, RecordsGrowAndBoundsHold) {
    XSTRLIST list;
    ASSERT_EQ(list.Init(8, 2), 1);
    for (int i = 0; i < 5; ++i) {
        char record[8] = {};
        snprintf(record, sizeof record, "r%d", i);
        // Five records are more than the 2 passed to Init, and Add must still return 1 for each.
        ASSERT_EQ(list.Add(record), 1);
    }
    EXPECT_EQ(list.Count(), 5);
    EXPECT_STREQ(static_cast<char*>(list.Get(4)), "r4");
    EXPECT_EQ(list.Get(5), nullptr);
    EXPECT_EQ(list.Get(-1), nullptr);
    list.Clear();
    EXPECT_EQ(list.Get(0), nullptr);
}

class XMAPFILETest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/mirevo-map-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        path = pattern;
        // The temporary stream is closed at the end of this statement, so the ten bytes are in the
        // file before a test opens it.
        std::ofstream(path, std::ios::binary) << "0123456789";
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string path;
};

TEST_F(XMAPFILETest, SeekTable) {
    XMAPFILE file;
    ASSERT_EQ(file.Open(path.c_str(), "R"), 1);
    EXPECT_EQ(file.Open(path.c_str(), "r"), 0);
    EXPECT_EQ(file.Error(), "already open!");
    struct Case {
        long long offset;
        int origin;
        long long result;
        const char* error;
    } cases[] = {
        {.offset = 0, .origin = 2, .result = 10, .error = nullptr},
        {.offset = 1, .origin = 2, .result = -3, .error = "error offset value!"},
        {.offset = -11, .origin = 2, .result = -4, .error = "offset underflow!"},
        {.offset = -1, .origin = 0, .result = -5, .error = "error offset value!"},
        {.offset = 11, .origin = 0, .result = -6, .error = "offset underflow!"},
        {.offset = 4, .origin = 0, .result = 4, .error = nullptr},
        {.offset = 7, .origin = 1, .result = -2, .error = "Offset overflow!"},
        {.offset = 6, .origin = 1, .result = 10, .error = nullptr},
        {.offset = 0, .origin = 3, .result = -6, .error = "error SEEK_POS !"},
    };
    // The cases run in order on one open file. Offset 4 is set first, then 4 + 7 = 11 passes the
    // end at 10 and fails, and 4 + 6 = 10 works because the failed seek left the offset at 4.
    for (const auto& c : cases) {
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result) << c.offset << "," << c.origin;
        if (c.error) {
            EXPECT_EQ(file.Error(), c.error);
        }
    }
}

TEST_F(XMAPFILETest, ReadWriteStayInsideTheFile) {
    XMAPFILE file;
    ASSERT_EQ(file.Open(path.c_str(), "rw"), 1);
    char buffer[16] = {};
    long long at = 8;
    EXPECT_EQ(file.Read(buffer, 1, 16, &at), 2);
    EXPECT_STREQ(buffer, "89");
    file.Seek(8, 0);
    // Three bytes from offset 8 would end at 11, past the ten-byte file, so the write is refused
    // whole instead of being shortened as the read was.
    EXPECT_EQ(file.Write("abc", 1, 3), -1);
    EXPECT_EQ(file.Error(), "overflow write");
    EXPECT_EQ(file.Seek(0, 1), 8) << "a failed write leaves the offset";
    EXPECT_EQ(file.Write("ab", 1, 2), 2);
    file.Close();
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "01234567ab");
    EXPECT_EQ(file.ClearFile(path.c_str(), 3), 1);
    std::ifstream again(path, std::ios::binary);
    std::string cleared((std::istreambuf_iterator<char>(again)), {});
    // The zero bytes come from a counted string because a literal would end at the first one.
    EXPECT_EQ(cleared, std::string(3, '\0') + "34567ab");
}

} // namespace
