#pragma once
// The pixel block of decoded PNG and JPEG images: `height` row pointers, then the rows one after
// another, each `stride` bytes.
#include "images/XIMG.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// Allocates the block and fills its row pointer table; null when memory runs out.
std::shared_ptr<uint8_t[]> AllocateRowBlock(int height, size_t stride);
