#pragma once
// Size limits every decoder applies before it allocates, so that a small damaged or hostile
// header cannot ask for gigabytes. The skin's largest picture is the 900 × 600 window.
#include <cstdint>

constexpr int32_t kMaxImageDimension = 16384;
constexpr int64_t kMaxImagePixels = int64_t{4096} * 4096;

inline bool ImageSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension &&
           width * height <= kMaxImagePixels;
}
