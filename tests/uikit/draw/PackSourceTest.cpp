// XBMP's pack sources against a real pack: the registered loader, a pack by name, sharing of
// decoded images, and the pack taking its images back when it closes.
#include "DrawTestUtil.h"
#include "images/PngWriter.h"
#include "uikit/draw/XBMP.h"
#include "uikit/res/UIRES.h"
#include "uikit/res/UiPackWriter.h"
#include "uikit/res/UiResourceHooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace {

// Temp file names of their own, so parallel runs of the test never share a file.
std::string UniqueSuffix() {
    return std::to_string(std::random_device{}());
}

// Encodes a single-valued image: all three channels are equal, so 0x20 reads back as 0x202020
// whatever the channel order.
std::string PngOf(int width, int height, uint8_t value) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3), value);
    std::string out;
    EncodePng(rgb.data(), width, height, width * 3, PngPixels::kRgb, &out);
    return out;
}

class PackSourceTest : public ::testing::Test {
  protected:
    // Builds a pack of two images, opens it from disk and makes it the source behind the
    // registered loader. The tests depend on the entry order: "a-band" (8 × 4) gets number 1 and
    // "b-button" (12 × 3) gets number 2.
    void SetUp() override {
        std::string pack, why;
        ASSERT_TRUE(BuildUiPack({{"a-band", 1, PngOf(8, 4, 0x10)}, {"b-button", 1, PngOf(12, 3, 0x20)}}, {},
                                &pack, &why))
            << why;
        m_path = ::testing::TempDir() + "draw-pack-" + UniqueSuffix() + ".uib";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Open reads the file.
        std::ofstream(m_path, std::ios::binary) << pack;
        ASSERT_EQ(m_pack.Open(m_path), 1);
        UIRES_SetAppPack(&m_pack);
        XBMP_SetLoader(UIRES_AppLoadImage, UIRES_AppReleaseImage);
    }
    // The loader and the app pack pointer are global and must not outlive this fixture's pack, so
    // both are withdrawn before the pack closes. The file goes last.
    void TearDown() override {
        XBMP_SetLoader(nullptr, nullptr);
        UIRES_SetAppPack(nullptr);
        m_pack.Close();
        std::remove(m_path.c_str());
    }

    std::string m_path;
    UIRES m_pack;
};

} // namespace

TEST_F(PackSourceTest, NumberedImagesComeThroughTheRegisteredLoaderAndAreShared) {
    GuardedCanvas canvas(20, 10);
    {
        // Both handles live in an inner block so that their destructors give the image back before
        // the counts are checked for zero.
        XBMP first, second;
        first.SetPackImage(2, 3, 3);
        second.SetPackImage(2);
        // Nothing called Load() on this handle: Draw loads the image on demand.
        EXPECT_EQ(first.Draw(canvas.dc, 0, 0, 1, 0), 1);
        EXPECT_EQ(second.Load(), 1);
        EXPECT_EQ(first.State(), XBMP::kRegistered);
        EXPECT_EQ(XBMP_RegisteredLoadCount(), 2);
        // Entry() counts from 0 while image numbers count from 1, so number 2 is Entry(1). Two
        // handles hold it, but it is decoded only once.
        EXPECT_EQ(m_pack.Entry(1)->useCount, 2);
        EXPECT_EQ(m_pack.LoadedCount(), 1); // decoded once
        EXPECT_EQ(canvas.At(0, 0), 0x202020u);
        // The image is 12 × 3 with cells of 3 × 3, so only one of its four cells may appear.
        EXPECT_EQ(canvas.Ink(), (XRECT{0, 0, 3, 3}));
        EXPECT_EQ(second.CellWidth(), 12); // no cell size given: the whole image
    }
    EXPECT_EQ(XBMP_RegisteredLoadCount(), 0);
    EXPECT_EQ(m_pack.LoadedCount(), 0);
    XBMP none;
    // Number 0 stands for no image, so Load reports 0.
    none.SetPackImage(0);
    EXPECT_EQ(none.Load(), 0);
}

TEST_F(PackSourceTest, PackByNameResolvesTheNumberAndReloadsOnlyWhenItChanges) {
    XBMP bmp;
    bmp.SetPackName(&m_pack, "a-band");
    EXPECT_EQ(bmp.Number(), 1);
    ASSERT_EQ(bmp.Load(), 1);
    EXPECT_EQ(bmp.State(), XBMP::kPack);
    EXPECT_EQ(bmp.Width(), 8);
    bmp.SetPackName(&m_pack, "a-band"); // same pack, same number: stays loaded
    EXPECT_TRUE(bmp.IsLoaded());
    // A different number drops the old image at once, and the new one waits for the next Load.
    // That is why the pack's loaded count falls to 0 here.
    bmp.SetPackName(&m_pack, "b-button");
    EXPECT_FALSE(bmp.IsLoaded());
    EXPECT_EQ(bmp.Number(), 2);
    EXPECT_EQ(m_pack.LoadedCount(), 0);
    bmp.SetPackName(&m_pack, "A-BAND"); // names are case-sensitive
    EXPECT_EQ(bmp.Number(), 0);
}

TEST_F(PackSourceTest, ClosingThePackLeavesHandlesUnloadedAndSafe) {
    // One handle loads through the registered loader and the other straight from the pack, so
    // closing has to reach both kinds. The handles are destroyed only after the pack has closed.
    XBMP byNumber, byName;
    byNumber.SetPackImage(1);
    byName.SetPackName(&m_pack, "b-button");
    ASSERT_EQ(byNumber.Load(), 1);
    ASSERT_EQ(byName.Load(), 1);
    m_pack.Close();
    EXPECT_EQ(byNumber.State(), XBMP::kNotLoaded);
    EXPECT_EQ(byName.State(), XBMP::kNotLoaded);
    EXPECT_EQ(byNumber.Width(), 0);
    GuardedCanvas canvas(4, 4);
    EXPECT_EQ(byNumber.Draw(canvas.dc, 0, 0), 1); // nothing to draw, nothing breaks
    EXPECT_EQ(canvas.Ink(), XRECT{});
}

TEST(XbmpFiles, LooseFilesAndMemoryDecodeByKindAndKeepThePathsCase) {
    const std::string dir = ::testing::TempDir();
    // On a case-sensitive file system this file opens only under its exact spelling, so the
    // upper-cased form must not be used as the path.
    const std::string path = dir + "Mixed-Case-" + UniqueSuffix() + ".Png";
    std::vector<uint8_t> rgb(5 * 2 * 3, 0x44);
    ASSERT_TRUE(WritePngFile(path, rgb.data(), 5, 2, 15, PngPixels::kRgb));
    XBMP file;
    file.SetFile(path);
    EXPECT_EQ(file.Load(), 1); // found although the extension test is made upper-case
    EXPECT_EQ(file.State(), XBMP::kFile);
    EXPECT_EQ(file.Width(), 5);
    std::remove(path.c_str());

    std::string png;
    ASSERT_TRUE(EncodePng(rgb.data(), 5, 2, 15, PngPixels::kRgb, &png));
    XBMP memory;
    // The last argument selects the decoder and the content does not override it: the same PNG
    // bytes are refused as kind 3 and as kind 7, and accepted as kind 2.
    EXPECT_EQ(memory.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 3),
              0); // not JPEG
    EXPECT_EQ(memory.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 7), 0);
    EXPECT_EQ(memory.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size(), 2), 1);
    EXPECT_EQ(memory.Height(), 2);
}
