/*
 * Encodes pixel rows as a PNG in a string, then passes the finished bytes to the platform's atomic
 * file write. WriteXimgPng turns an image into tightly packed RGB or RGBA and calls WritePngFile,
 * which calls EncodePng. EncodePng checks its arguments, builds the row pointers and the libpng
 * session, and lets RunWrite drive libpng. A libpng error jumps back into RunWrite and comes out
 * as false.
 */
#include "images/PngWriter.h"

#include "images/ImageLimits.h"
#include "images/XimgConvert.h"
#include "platform/Files.h"

#include <png.h>

#include <new>
#include <vector>

// As in the decoder, the function that runs libpng under setjmp holds no object with a
// destructor; the buffers live in its caller.

namespace {

// libpng requires that an error handler does not return; the jump lands in RunWrite's setjmp
// branch.
void WriteError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void WriteWarning(png_structp, png_const_charp) {}

// Called by libpng whenever it has output ready; the io pointer is the string RunWrite registered,
// so the pieces join up in file order.
void AppendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    try {
        out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void FlushNothing(png_structp) {}

struct WriteJob {
    int width = 0;
    int height = 0;
    PngPixels order = PngPixels::kRgb;
    png_bytepp rows = nullptr;
    std::string* out = nullptr;
};

bool RunWrite(png_structp png, png_infop info, const WriteJob& job) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    const bool alpha = job.order == PngPixels::kRgba || job.order == PngPixels::kBgra;
    png_set_write_fn(png, job.out, AppendToString, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(job.width), static_cast<png_uint_32>(job.height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The header already names RGB or RGBA, so this only swaps the samples of the rows that
    // follow: a kBgr pixel 10, 20, 30 is written as 30, 20, 10. It must come before
    // png_write_image.
    if (job.order == PngPixels::kBgr || job.order == PngPixels::kBgra) {
        png_set_bgr(png);
    }
    png_write_image(png, job.rows);
    png_write_end(png, nullptr);
    return true;
}

// Owns libpng's write structures for one file.
class PngWriteSession {
  public:
    PngWriteSession() {
        m_png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, WriteError, WriteWarning);
        if (m_png != nullptr) {
            m_info = png_create_info_struct(m_png);
        }
    }
    // Also runs for a session that is not Valid(), since libpng accepts null structures here.
    ~PngWriteSession() { png_destroy_write_struct(&m_png, &m_info); }
    // A copy would destroy the same libpng structures twice.
    PngWriteSession(const PngWriteSession&) = delete;
    PngWriteSession& operator=(const PngWriteSession&) = delete;

    bool Valid() const { return m_png != nullptr && m_info != nullptr; }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }

  private:
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

} // namespace

bool EncodePng(const uint8_t* pixels, int width, int height, int stride, PngPixels order, std::string* out) {
    const int pixelBytes = (order == PngPixels::kRgba || order == PngPixels::kBgra) ? 4 : 3;
    // The stride may exceed the pixel bytes: 5 kBgr pixels need 15, so 16 passes and the padding
    // byte is not written. Arguments refused here leave *out untouched, whereas a later failure
    // can leave it empty or partly filled.
    if (pixels == nullptr || out == nullptr || !ImageSizeAllowed(width, height) ||
        stride < width * pixelBytes) {
        return false;
    }
    out->clear();
    PngWriteSession session;
    if (!session.Valid()) {
        return false;
    }
    std::vector<png_bytep> rows;
    try {
        rows.resize(static_cast<size_t>(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        // libpng's row type is not const. The rows point into the caller's buffer without a copy,
        // so it must outlive RunWrite.
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * stride);
    }
    WriteJob job{width, height, order, rows.data(), out};
    return RunWrite(session.Png(), session.Info(), job);
}

bool WritePngFile(std::string_view path, const uint8_t* pixels, int width, int height, int stride,
                  PngPixels order) {
    std::string bytes;
    if (!EncodePng(pixels, width, height, stride, order, &bytes)) {
        return false;
    }
    return platform::WriteFileAtomic(path, bytes) == platform::kOk;
}

bool WriteXimgPng(std::string_view path, const XIMG& img) {
    const std::vector<uint8_t> rgba = XimgToRgba(img);
    if (rgba.empty()) {
        return false;
    }
    if (img.format == XIMG_RGBA) {
        return WritePngFile(path, rgba.data(), img.width, img.height, img.width * 4, PngPixels::kRgba);
    }
    // No alpha to keep: pack the RGB bytes so the file says what the picture is.
    std::vector<uint8_t> rgb(static_cast<size_t>(img.width) * 3 * static_cast<size_t>(img.height));
    for (size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
        rgb[3 * i] = rgba[4 * i];
        rgb[3 * i + 1] = rgba[4 * i + 1];
        rgb[3 * i + 2] = rgba[4 * i + 2];
    }
    return WritePngFile(path, rgb.data(), img.width, img.height, img.width * 3, PngPixels::kRgb);
}
