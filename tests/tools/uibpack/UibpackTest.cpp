// uibpack end to end: build a pack from a folder, list it, extract images as PNG, and the exit
// codes of the program itself.
#include "images/BmpDecoder.h"
#include "images/PngDecoder.h"
#include "images/XimgConvert.h"
#include "platform/Process.h"
#include "tests/uikit/res/ResTestSupport.h"
#include "tools/uibpack/UibpackCommands.h"
#include "uikit/res/UIRES.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// Each test starts from a folder of sample images, a text file, a dot file and a subfolder that
// SetUp fills, and most turn it into a pack beside it. Some steps start the built program as a
// child process to see its exit code; others call UibpackBuild and UibpackList directly to read
// what goes to the out and err streams. Packs are read back through UIRES, and extracted PNGs are
// compared with the samples they came from.
const std::string kTool = std::string(MIREVO_TOOLS_DIR) + "/uibpack";

class UibpackTest : public testing::Test {
  protected:
    void SetUp() override {
        m_skin = m_folder / "skin";
        std::filesystem::create_directories(m_skin + "/sub");
        // Written before a_first, so a pack in order of creation would differ from one sorted by
        // name.
        WriteFile(m_skin + "/b_second.png", ReadData("rgba.png"));
        WriteFile(m_skin + "/a_first.bmp", ReadData("rgb24.bmp"));
        WriteFile(m_skin + "/c.jpg", ReadData("baseline.jpg"));
        WriteFile(m_skin + "/notes.txt", "raw bytes");
        // This dot file and the file in the subfolder must stay out of the pack: the entries that
        // count are b_second, a_first, c and notes, hence the Count of 4.
        WriteFile(m_skin + "/.hidden", "not part of the skin");
        WriteFile(m_skin + "/sub/ignored.png", ReadData("rgb.png"));
        m_pack = m_folder / "skin.uib";
    }

    int Build() { return platform::RunAndWait({kTool, "build", m_skin, m_pack}); }

    TempFolder m_folder;
    std::string m_skin;
    std::string m_pack;
};

TEST_F(UibpackTest, BuildWritesSortedNamesWithoutExtensions) {
    ASSERT_EQ(Build(), 0);
    UIRES pack;
    ASSERT_EQ(pack.OpenFile(m_pack), 1);
    ASSERT_EQ(pack.Count(), 4);
    const struct {
        const char* name;
        int type;
    } expected[] = {{.name = "a_first", .type = UIRES_BMP},
                    {.name = "b_second", .type = UIRES_PNG},
                    {.name = "c", .type = UIRES_JPEG},
                    {.name = "notes", .type = UIRES_RAW}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(pack.NameOf(i), expected[i].name);
        EXPECT_EQ(pack.TypeOf(i), expected[i].type);
        EXPECT_EQ(pack.FindByName(expected[i].name), i);
    }
    EXPECT_EQ(pack.HeaderWordA(), 0u);
    EXPECT_EQ(pack.HeaderWordB(), 0u);
}

TEST_F(UibpackTest, ListShowsEveryEntryWithDecodedSizes) {
    ASSERT_EQ(Build(), 0);
    std::ostringstream out, err;
    ASSERT_EQ(UibpackList(m_pack, out, err), 0) << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("a_first"), std::string::npos);
    EXPECT_NE(text.find("5 x 3 BGR24"), std::string::npos) << text;
    EXPECT_NE(text.find("5 x 3 RGBA"), std::string::npos) << text;
    EXPECT_NE(text.find("16 x 16 RGB"), std::string::npos) << text;
    EXPECT_NE(text.find("RAW"), std::string::npos) << text;
}

TEST_F(UibpackTest, ExtractByNumberAndNameGivesTopDownPngs) {
    ASSERT_EQ(Build(), 0);
    const std::string byNumber = m_folder / "one.png";
    const std::string byName = m_folder / "two.png";
    // The command line counts entries from 1 while UIRES counts from 0: "1" is a_first, the BMP,
    // which is entry 0 in the pack.
    ASSERT_EQ(platform::RunAndWait({kTool, "extract", m_pack, "1", byNumber}), 0);
    ASSERT_EQ(platform::RunAndWait({kTool, "extract", m_pack, "b_second", byName}), 0);

    XIMG bmp, extracted;
    ASSERT_EQ(DecodeBmpFile(DataPath("rgb24.bmp"), &bmp), 1);
    ASSERT_EQ(DecodePngFile(byNumber, &extracted), 1);
    EXPECT_EQ(extracted.format, XIMG_RGB);
    // The BMP is listed as BGR24 and the extracted PNG holds RGB, so both are converted to RGBA
    // before they can be compared.
    EXPECT_EQ(XimgToRgba(extracted), XimgToRgba(bmp));
    EXPECT_EQ(extracted.Row(0)[0], 248); // top-left red is first in the file

    XIMG png;
    ASSERT_EQ(DecodePngFile(DataPath("rgba.png"), &png), 1);
    ASSERT_EQ(DecodePngFile(byName, &extracted), 1);
    EXPECT_EQ(extracted.format, XIMG_RGBA);
    EXPECT_EQ(XimgToRgba(extracted), XimgToRgba(png));
}

TEST_F(UibpackTest, FailuresAndUsageHaveTheirExitCodes) {
    ASSERT_EQ(Build(), 0);
    const std::string out = m_folder / "x.png";
    // Exit code 2 is for a command line that cannot be used: no command, an unknown one or a
    // missing argument. A well-formed command that fails gives 1.
    EXPECT_EQ(platform::RunAndWait({kTool}), 2);
    EXPECT_EQ(platform::RunAndWait({kTool, "pack", m_skin, m_pack}), 2);
    EXPECT_EQ(platform::RunAndWait({kTool, "list"}), 2);
    EXPECT_EQ(platform::RunAndWait({kTool, "list", m_folder / "missing.uib"}), 1);
    EXPECT_EQ(platform::RunAndWait({kTool, "extract", m_pack, "nothing", out}), 1);
    // Both numbers lie outside the valid 1 to 4: 9 is past the end, and 0 is below the first.
    EXPECT_EQ(platform::RunAndWait({kTool, "extract", m_pack, "9", out}), 1);
    EXPECT_EQ(platform::RunAndWait({kTool, "extract", m_pack, "0", out}), 1);
    // The entry exists but is RAW, so there is no image to write as PNG.
    EXPECT_EQ(platform::RunAndWait({kTool, "extract", m_pack, "notes", out}), 1);
    EXPECT_EQ(platform::RunAndWait({kTool, "build", m_folder / "missing", m_pack}), 1);
}

TEST_F(UibpackTest, BuildRefusesDuplicateNamesAndUndecodableImages) {
    WriteFile(m_skin + "/c.png", ReadData("rgb.png")); // "c" twice
    std::ostringstream out, err;
    EXPECT_EQ(UibpackBuild(m_skin, m_pack, out, err), 1);
    EXPECT_NE(err.str().find("\"c\""), std::string::npos) << err.str();

    // With the duplicate gone, the next failure can only come from the broken image.
    std::filesystem::remove(m_skin + "/c.png");
    std::string broken = ReadData("rgb.png");
    // 30 bytes keep the 8-byte PNG signature but end inside the header chunk, which runs to byte
    // 33.
    broken.resize(30);
    WriteFile(m_skin + "/broken.png", broken);
    // Empties the stream, so the search below cannot match text of the first build.
    err.str("");
    EXPECT_EQ(UibpackBuild(m_skin, m_pack, out, err), 1);
    EXPECT_NE(err.str().find("broken.png"), std::string::npos) << err.str();
}

TEST_F(UibpackTest, ListFailsOnAnImageThatDoesNotDecode) {
    std::string pack;
    ASSERT_EQ(Build(), 0);
    pack = ReadFile(m_pack);
    // Damage the BMP entry's magic (entry 0 is a_first; its data offset is at 28 + 8).
    const uint32_t offset = static_cast<uint8_t>(pack[36]) | (static_cast<uint8_t>(pack[37]) << 8) |
                            (static_cast<uint8_t>(pack[38]) << 16) |
                            (static_cast<uint32_t>(static_cast<uint8_t>(pack[39])) << 24);
    // A BMP starts with "BM". Changing one byte in place leaves the directory and all offsets
    // valid, so only the decoding of this entry fails.
    pack[offset] = 'X';
    WriteFile(m_pack, pack);
    std::ostringstream out, err;
    EXPECT_EQ(UibpackList(m_pack, out, err), 1);
    // The damaged entry is reported in the listing itself, on out, besides the exit code of 1.
    EXPECT_NE(out.str().find("damaged"), std::string::npos);
}

} // namespace
