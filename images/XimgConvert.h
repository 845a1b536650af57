#pragma once
// Converts any decoded XIMG to plain top-down R, G, B, A bytes (4 × width per row, no padding),
// whatever its format and row order. Images without alpha come out opaque (A = 255); palette
// indices outside the colour table come out black. Empty on a record without pixels.
#include "images/XIMG.h"

#include <cstdint>
#include <vector>

std::vector<uint8_t> XimgToRgba(const XIMG& img);

// Short layout names for tools and logs: "RGB", "RGBA", "555", "PAL1"/"PAL4"/"PAL8", "BGR24",
// "BGR32", or "?" for an unknown format.
const char* XimgLayoutName(const XIMG& img);
