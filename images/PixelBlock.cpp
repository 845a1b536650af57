/*
 * Makes one shared allocation for both the row table and the rows, so the stored pointers stay
 * valid as long as some owner keeps the block.
 */
#include "images/PixelBlock.h"

#include <cstring>
#include <new>

std::shared_ptr<uint8_t[]> AllocateRowBlock(int height, size_t stride) {
    const size_t tableBytes = static_cast<size_t>(height) * sizeof(uint8_t*);
    std::shared_ptr<uint8_t[]> block;
    try {
        block = std::make_shared<uint8_t[]>(tableBytes + static_cast<size_t>(height) * stride);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    uint8_t* base = block.get();
    for (int i = 0; i < height; ++i) {
        // With 8-byte pointers, height 2 and stride 12, the rows start at bytes 16 and 28.
        uint8_t* row = base + tableBytes + static_cast<size_t>(i) * stride;
        std::memcpy(base + static_cast<size_t>(i) * sizeof(uint8_t*), &row, sizeof row);
    }
    return block;
}
