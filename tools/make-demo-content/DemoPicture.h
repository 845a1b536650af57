#pragma once
// A vehicle picture for the demo catalogue: a PNG of a stylised car in the given colour.
#include <cstdint>
#include <string>

namespace demo {

std::string MakeCarPicturePng(int width, int height, uint32_t rgb);

} // namespace demo
