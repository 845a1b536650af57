/*
 * Decodes PNG data held in memory to 8-bit RGB or RGBA; a file is first read whole and then takes
 * the same path. The chunk lengths are checked before libpng sees the data. PngReadHeader then
 * sets limits and conversions and reports the resulting shape, from which the pixel block is
 * allocated, and PngReadRows lets libpng write into its rows. PngSession must outlive both steps,
 * as they share its libpng state and the reader's position.
 */
#include "images/PngDecoder.h"

#include "base/DebugLog.h"
#include "images/ImageLimits.h"
#include "images/PixelBlock.h"
#include "platform/Files.h"

#include <png.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// libpng reports errors by longjmp. The functions that run libpng under setjmp below hold no
// object with a destructor, so a jump out of libpng skips nothing that needed cleaning up; the
// objects that own memory live in their callers.

namespace {

constexpr size_t kPngSignatureSize = 8;
constexpr size_t kMaxPngFileBytes = size_t{64} << 20;
// Ancillary chunks of skin pictures are tiny.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{1} << 20;

// Every chunk, up to IEND or the end of the data, must lie inside the data. libpng allocates
// (and clears) a chunk's declared length before it reads it, so a damaged length would cost
// a gigabyte and seconds before the missing data is noticed.
bool ChunksInsideData(const uint8_t* bytes, size_t length) {
    // The caller guarantees at least 8 bytes, and each accepted chunk ends within the data, so
    // length - at never wraps.
    size_t at = kPngSignatureSize;
    while (length - at >= 8) {
        // PNG stores chunk lengths with the highest byte first, unlike the little-endian BMP
        // fields.
        const uint32_t chunk = (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
                               (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
        // The 12 bytes are length, type and checksum. Subtracting them from the rest, instead of
        // adding them to the chunk length, avoids overflow. With 33 bytes in all, a first chunk of
        // 13 just fits: 33 - 8 - 12 = 13.
        if (length - at < 12 || chunk > length - at - 12) {
            return false;
        }
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) {
            return true;
        }
        at += size_t{chunk} + 12;
    }
    // Fewer than 8 bytes are left and no IEND was found. This is not refused here; if libpng needs
    // more data, PngReadFromMemory raises the error.
    return true;
}

// Available memory in megabytes from the kernel's table (0 where there is none), for the
// allocation-failure lines of the debug log.
int MeminfoMegabytes(const std::string& table, const char* key) {
    const size_t at = table.find(key);
    if (at == std::string::npos) {
        return 0;
    }
    // strtoll skips the blanks after the key and stops at the unit, so "MemAvailable: 2048000 kB"
    // gives 2000.
    const long long kilobytes = std::strtoll(table.c_str() + at + std::strlen(key), nullptr, 10);
    return static_cast<int>(std::min<long long>(kilobytes / 1024, INT_MAX));
}

// Logs a failed allocation and still returns null, leaving the error to libpng. The string is
// destroyed before the return, so a jump that libpng makes afterwards does not pass over it.
png_voidp PngAllocate(png_structp, png_alloc_size_t size) {
    void* memory = std::malloc(size);
    if (memory == nullptr) {
        std::string table;
        platform::ReadFileToString("/proc/meminfo", table, 1u << 16);
        const int physical = MeminfoMegabytes(table, "MemAvailable:");
        UI_DebugLog("png [%d] mem : %d/%d", 511, physical + MeminfoMegabytes(table, "SwapFree:"), physical);
        UI_DebugLog("png alloc error : %d", static_cast<int>(std::min<png_alloc_size_t>(size, INT_MAX)));
    }
    return memory;
}

// Must match PngAllocate, whose memory comes from malloc.
void PngFree(png_structp, png_voidp memory) {
    std::free(memory);
}

// libpng requires that an error handler does not return; the jump lands at the setjmp armed last
// through png_jmpbuf. The message is dropped.
void PngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// Borrows the bytes, which must outlive the decode.
struct MemoryReader {
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t position = 0;
};

void PngReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // Position never passes length, so the subtraction cannot wrap, and a count that fails the
    // test is refused before anything is copied.
    if (count > reader->length - reader->position) {
        png_error(png, "read past the end of the data");
    }
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Describes the rows after conversion, not as stored in the file.
struct PngShape {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    size_t rowBytes = 0;
};

// Owns libpng's structures for one decode.
class PngSession {
  public:
    PngSession() {
        m_png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, nullptr,
                                         PngAllocate, PngFree);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    // libpng accepts null here, so this also covers a constructor that got only part of the way.
    ~PngSession() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;

    bool Valid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

  private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

bool PngReadHeader(png_structp png, png_infop info, MemoryReader* reader, PngShape* shape) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    // The reader and the limits must be set before png_read_info, which already reads the header
    // and the chunks in front of the image data.
    png_set_read_fn(png, reader, PngReadFromMemory);
    png_set_user_limits(png, kMaxImageDimension, kMaxImageDimension);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_read_info(png, info);
    // Expansion turns palettes into RGB, small grey depths into 8 bits and transparency chunks
    // into alpha. With the next two calls, 16-bit grey with alpha comes out as 4 channels of 8
    // bits, and an opaque palette picture as 3.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Must follow the conversion calls: it applies them to the info structure, so the channels and
    // row bytes read below describe the output.
    png_read_update_info(png, info);
    shape->width = png_get_image_width(png, info);
    shape->height = png_get_image_height(png, info);
    shape->channels = png_get_channels(png, info);
    shape->rowBytes = png_get_rowbytes(png, info);
    return true;
}

bool PngReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

} // namespace

int DecodePngMemory(const uint8_t* bytes, size_t length, XIMG* img) {
    img->Clear();
    if (bytes == nullptr || length < kPngSignatureSize || png_sig_cmp(bytes, 0, kPngSignatureSize) != 0 ||
        !ChunksInsideData(bytes, length)) {
        return 0;
    }
    PngSession session;
    MemoryReader reader{bytes, length, 0};
    PngShape shape;
    if (!session.Valid() || !PngReadHeader(session.Png(), session.Info(), &reader, &shape)) {
        return 0;
    }
    const int bpp = shape.channels * 8;
    // The limits given to libpng cover each side only; this also bounds the pixel count, before
    // the block is allocated.
    if (!ImageSizeAllowed(shape.width, shape.height) || (shape.channels != 3 && shape.channels != 4)) {
        return 0;
    }
    const int width = static_cast<int>(shape.width);
    const int height = static_cast<int>(shape.height);
    const size_t stride = static_cast<size_t>(XIMG::StrideFor(width, bpp));
    // libpng writes rowBytes into each row, so a longer row would run into the next one or past
    // the block.
    if (shape.rowBytes > stride) {
        return 0;
    }
    XIMG decoded;
    decoded.pixels = AllocateRowBlock(height, stride);
    if (decoded.pixels == nullptr) {
        return 0;
    }
    // libpng wants an array of row pointers. It is owned here because a jump out of PngReadRows
    // would skip a destructor there.
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int i = 0; i < height; ++i) {
        rows[static_cast<size_t>(i)] = decoded.Row(i);
    }
    if (!PngReadRows(session.Png(), rows.data())) {
        return 0;
    }
    decoded.width = width;
    decoded.height = height;
    decoded.bpp = bpp;
    decoded.format = shape.channels == 4 ? XIMG_RGBA : XIMG_RGB;
    *img = std::move(decoded);
    return 1;
}

int DecodePngFile(std::string_view path, XIMG* img) {
    img->Clear();
    std::string bytes;
    if (platform::ReadFileToString(path, bytes, kMaxPngFileBytes) != platform::kOk) {
        return 0;
    }
    // The string stays alive during the call, and the decoded image keeps no pointer into it.
    return DecodePngMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), img);
}
