/*
 * Turns an uncompressed BMP into an image without a second copy of the pixels. Both the byte and
 * the file entry point hand the first 58 bytes to PrepareBmpBlock, which sizes one block from the
 * header, then read the rest of the DIB straight into that block. DecodeBmpMemory checks the info
 * header, writes the row pointers into the space in front of the DIB and gives the block to the
 * image.
 */
#include "images/BmpDecoder.h"

#include "images/BmpLayout.h"
#include "images/FileReading.h"
#include "images/ImageLimits.h"

#include <cstring>
#include <new>

namespace {

// The 40-byte info header fields the decoder relies on, already range-checked.
struct BmpInfo {
    int32_t width = 0;
    int32_t height = 0;
    int bpp = 0;
    // Palette entries of 4 bytes each; 0 above 8 bits per pixel, which later selects a format
    // without a palette.
    uint32_t colours = 0;
};

bool SupportedDepth(int bpp) {
    return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

bool ParseInfoHeader(const uint8_t* dib, size_t length, BmpInfo* info) {
    if (length < kBmpInfoHeaderSize || ReadLe32(dib) != kBmpInfoHeaderSize) {
        return false;
    }
    info->width = ReadLe32s(dib + 4);
    info->height = ReadLe32s(dib + 8); // negative (top-down) files are refused by the size check
    info->bpp = ReadLe16(dib + 14);
    const uint32_t compression = ReadLe32(dib + 16);
    if (!ImageSizeAllowed(info->width, info->height) || !SupportedDepth(info->bpp) || compression != 0) {
        return false;
    }
    info->colours = BmpColourCount(static_cast<uint16_t>(info->bpp), ReadLe32(dib + 32));
    // An 8-bit picture may declare 256 colours but not 257, so the palette is at most 1024 bytes.
    if (info->bpp <= 8 && info->colours > (1u << info->bpp)) {
        return false;
    }
    // The sum is made in 64 bits so that it cannot wrap before the comparison. The height is known
    // to be positive here, so its conversion to unsigned keeps its value.
    const uint64_t stride = static_cast<uint64_t>(XIMG::StrideFor(info->width, info->bpp));
    const uint64_t needed = kBmpInfoHeaderSize + 4ull * info->colours + stride * info->height;
    return needed <= length;
}

} // namespace

// The prefix must hold kBmpPrefixSize bytes; only `available` is checked here, not the buffer
// itself.
bool PrepareBmpBlock(const uint8_t* prefix, uint64_t available, BmpBlock* out) {
    *out = BmpBlock();
    if (ReadLe16(prefix) != kBmpMagic) {
        return false;
    }
    const uint32_t fileSize = ReadLe32(prefix + 2);
    const int32_t height = ReadLe32s(prefix + kBmpFileHeaderSize + 8);
    // The lower bound on the file size keeps the later subtractions of 14 and 44 from wrapping.
    // The height is limited here because it sizes the table before the full header check runs.
    if (fileSize < kBmpPrefixSize || fileSize > available || height <= 0 || height > kMaxImageDimension) {
        return false;
    }
    // With 8-byte pointers, a height of 2 and a file size of 70, the block is 16 table bytes plus
    // 56 DIB bytes.
    const size_t tableBytes = static_cast<size_t>(height) * sizeof(uint8_t*);
    const size_t dibLength = fileSize - kBmpFileHeaderSize;
    try {
        out->block = std::make_shared<uint8_t[]>(tableBytes + dibLength);
    } catch (const std::bad_alloc&) {
        return false;
    }
    out->dib = out->block.get() + tableBytes;
    out->dibLength = dibLength;
    std::memcpy(out->dib, prefix + kBmpFileHeaderSize, kBmpPrefixSize - kBmpFileHeaderSize);
    return true;
}

int DecodeBmpMemory(const uint8_t* dib, size_t length, std::shared_ptr<uint8_t[]> block, XIMG* img) {
    img->Clear();
    BmpInfo info;
    if (dib == nullptr || block == nullptr || !ParseInfoHeader(dib, length, &info)) {
        return 0;
    }
    // The row pointer table sits in front of the DIB; a block laid out any other way is refused.
    uint8_t* base = block.get();
    // PrepareBmpBlock sized the table from the same height field, so its blocks pass.
    if (dib != base + static_cast<size_t>(info.height) * sizeof(uint8_t*)) {
        return 0;
    }
    const size_t stride = static_cast<size_t>(XIMG::StrideFor(info.width, info.bpp));
    // Going through base gives a writable pointer to the place that the const dib points to.
    uint8_t* row = base + (dib - base) + kBmpInfoHeaderSize + 4 * static_cast<size_t>(info.colours);
    for (int32_t i = 0; i < info.height; ++i, row += stride) {
        std::memcpy(base + static_cast<size_t>(i) * sizeof(uint8_t*), &row, sizeof row);
    }
    img->width = info.width;
    img->height = info.height;
    img->bpp = info.bpp;
    // Depths up to 8 have a nonzero colour count, because a stored 0 becomes 2^bpp; 24 and 32 bits
    // both end as XIMG_BGR.
    img->format = info.colours != 0 ? XIMG_PAL : (info.bpp == 16 ? XIMG_555 : XIMG_BGR);
    img->reserved[1] = 1;
    // Moving the shared pointer does not move the memory, so the row pointers just written stay
    // valid.
    img->pixels = std::move(block);
    return 1;
}

int DecodeBmpBytes(const uint8_t* bytes, size_t length, XIMG* img) {
    img->Clear();
    BmpBlock prepared;
    if (bytes == nullptr || length < kBmpPrefixSize || !PrepareBmpBlock(bytes, length, &prepared)) {
        return 0;
    }
    const size_t headLength = kBmpPrefixSize - kBmpFileHeaderSize;
    std::memcpy(prepared.dib + headLength, bytes + kBmpPrefixSize, prepared.dibLength - headLength);
    return DecodeBmpMemory(prepared.dib, prepared.dibLength, std::move(prepared.block), img);
}

int DecodeBmpFile(std::string_view path, XIMG* img) {
    img->Clear();
    platform::File file;
    if (file.Open(path, platform::File::kRead) != platform::kOk) {
        return 0;
    }
    uint8_t prefix[kBmpPrefixSize];
    BmpBlock prepared;
    if (!ReadExactly(file, prefix, sizeof prefix) || !PrepareBmpBlock(prefix, file.Size(), &prepared)) {
        return 0;
    }
    const size_t headLength = kBmpPrefixSize - kBmpFileHeaderSize;
    if (!ReadExactly(file, prepared.dib + headLength, prepared.dibLength - headLength)) {
        return 0;
    }
    return DecodeBmpMemory(prepared.dib, prepared.dibLength, std::move(prepared.block), img);
}
