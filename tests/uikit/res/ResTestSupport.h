#pragma once
// Shared helpers of the resource pack and decoder tests: fixture files, a BMP byte builder for the
// depths no common tool writes with a 40-byte header, and pixel access.
#include "images/XIMG.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// Files made once with ImageMagick 6 and committed under tests/uikit/res/data (see README there).
std::string DataPath(const std::string& name);
std::string ReadData(const std::string& name);

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// A BMP file: 14-byte file header, 40-byte info header, colour table (B, G, R, 0 entries) and the
// stored rows exactly as given (bottom row first, already padded to the stride).
std::string MakeBmp(int32_t width, int32_t height, uint16_t bpp, const std::vector<uint32_t>& palette,
                    const std::string& rows, uint32_t coloursUsed);

// The 5 × 3 reference picture (ref5x3.png) as R, G, B per pixel, top row first.
struct Rgb {
    int r, g, b;
};
extern const Rgb kReference5x3[15];

// Top-down RGBA pixel (x, y) of a decoded image.
struct Rgba {
    int r, g, b, a;
};
Rgba PixelAt(const std::vector<uint8_t>& rgba, int width, int x, int y);

inline const uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}
