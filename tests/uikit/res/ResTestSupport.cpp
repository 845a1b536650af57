/*
 * Finds and loads the fixture files, builds uncompressed BMP files in memory and picks single
 * pixels out of RGBA buffers. A test usually loads or builds bytes, decodes them, converts the
 * result to packed RGBA and compares pixels with known values. The helpers share no changing
 * state, so they can be called in any order.
 */
#include "ResTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// A const array at namespace scope has internal linkage unless declared extern first, so the
// header with that declaration must be included above.
const Rgb kReference5x3[15] = {
    {248, 0, 0},   {0, 248, 0},    {0, 0, 248},    {248, 248, 248}, {0, 0, 0},
    {248, 248, 0}, {0, 248, 248},  {248, 0, 248},  {128, 128, 128}, {64, 32, 16},
    {8, 16, 24},   {200, 104, 40}, {96, 160, 224}, {248, 128, 0},   {16, 200, 96},
};

std::string DataPath(const std::string& name) {
    return std::string(MIREVO_SOURCE_DIR) + "/tests/uikit/res/data/" + name;
}

std::string ReadData(const std::string& name) {
    std::string bytes = ReadFile(DataPath(name));
    // A missing fixture is reported without leaving the function, because ASSERT macros need a
    // void return type; the caller then gets the empty string.
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

namespace {
// Bytes are appended low first by shifting, so the result does not depend on the host's byte
// order.
void Le16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void Le32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}
} // namespace

std::string MakeBmp(int32_t width, int32_t height, uint16_t bpp, const std::vector<uint32_t>& palette,
                    const std::string& rows, uint32_t coloursUsed) {
    // The rows start after the 14 + 40 header bytes and 4 bytes per palette entry: three colours
    // give 54 + 12 = 66.
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
    std::string s;
    s += "BM";
    Le32(s, offset + static_cast<uint32_t>(rows.size()));
    Le32(s, 0);
    Le32(s, offset);
    Le32(s, 40);
    Le32(s, static_cast<uint32_t>(width));
    Le32(s, static_cast<uint32_t>(height));
    Le16(s, 1);
    Le16(s, bpp);
    Le32(s, 0); // uncompressed
    Le32(s, static_cast<uint32_t>(rows.size()));
    Le32(s, 2835);
    Le32(s, 2835);
    // Written as given and not derived from the palette, so a test can state 0 or a count that
    // differs.
    Le32(s, coloursUsed);
    Le32(s, 0);
    for (uint32_t entry : palette) {
        Le32(s, entry);
    }
    return s + rows;
}

Rgba PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y) {
    // The buffer must be packed, without row padding. For width 3, pixel (1, 1) is at (3 + 1) × 4
    // = 16. Nothing checks x, y or the buffer size, so the caller must stay inside the picture.
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2], rgba[at + 3]};
}
