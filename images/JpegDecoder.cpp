/*
 * Decodes JPEG data from memory or from a file through one shared path that differs only in the
 * libjpeg source it is given. JpegSession sets up the error and progress hooks, JpegStart reads
 * the header and starts decompression, and JpegReadRows fills a block allocated between the two. A
 * libjpeg error jumps to the setjmp armed last, so each step that calls into the decoder arms its
 * own before doing so. The result is built in a local image and moved out only after the last step
 * succeeds.
 */
#include "images/JpegDecoder.h"

#include "images/ImageLimits.h"
#include "images/PixelBlock.h"
#include "platform/Files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared first
#include <cstring>

#include <jpeglib.h>

// libjpeg reports errors through error_exit, which jumps back with longjmp. The functions that
// run libjpeg under setjmp hold no object with a destructor; the objects that own memory (the
// pixel block, the open file) live in their callers.

namespace {

// Progressive files can repeat scans without end; real pictures use a few dozen at most.
constexpr int kMaxScans = 500;
constexpr size_t kFileBlockSize = 16384;

// The manager must stay the first member: libjpeg only knows its address, and the handlers cast
// that back to JpegError to find the jump buffer.
struct JpegError {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}
// Replaces the default handler, which would print messages to stderr.
void JpegOutputMessage(j_common_ptr) {}

void JpegLimitScans(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    // Scan 500 still passes; scan 501 ends the decode through the error jump.
    if (decompress->input_scan_number > kMaxScans) {
        JpegErrorExit(cinfo);
    }
}

// Running out of data is an error here: a cut-off picture must not decode as a success.
boolean JpegFillFromMemory(j_decompress_ptr cinfo) {
    JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    // Not reached, since the call above jumps away; it only satisfies the signature.
    return FALSE;
}

void JpegNoop(j_decompress_ptr) {}

// Skips across buffer refills: with 16384 bytes buffered, a skip of 20000 uses them all, refills
// and takes 3616 more. A count of zero or less does nothing. The fill functions either supply data
// or jump, so each pass makes progress.
void JpegSkip(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* source = cinfo->src;
    while (count > 0) {
        if (source->bytes_in_buffer == 0) {
            source->fill_input_buffer(cinfo);
        }
        const size_t step = std::min(static_cast<size_t>(count), source->bytes_in_buffer);
        source->next_input_byte += step;
        source->bytes_in_buffer -= step;
        count -= static_cast<long>(step);
    }
}

// A source reading the file block by block through the platform layer.
struct FileSource {
    // Must come first, because JpegFillFromFile casts the jpeg_source_mgr pointer back to
    // FileSource.
    jpeg_source_mgr manager;
    platform::File* file;
    JOCTET buffer[kFileBlockSize];
};

boolean JpegFillFromFile(j_decompress_ptr cinfo) {
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    size_t got = 0;
    if (source->file->Read(source->buffer, sizeof source->buffer, &got) != platform::kOk || got == 0) {
        JpegErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    source->manager.next_input_byte = source->buffer;
    source->manager.bytes_in_buffer = got;
    return TRUE;
}

// Sets only the callbacks. The data pointer and byte count stay with the caller: the memory source
// sets them, while the file source starts at zero bytes, so the first read calls the fill
// function.
void InitSource(jpeg_source_mgr* source, boolean (*fill)(j_decompress_ptr)) {
    source->init_source = JpegNoop;
    source->fill_input_buffer = fill;
    source->skip_input_data = JpegSkip;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = JpegNoop;
}

struct JpegShape {
    int width = 0;
    int height = 0;
    int components = 0;
};

// Reads the header and starts decompression; false when libjpeg failed or the size is refused.
bool JpegStart(jpeg_decompress_struct* cinfo, jpeg_source_mgr* source, JpegShape* shape) {
    if (setjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump)) {
        return false;
    }
    cinfo->src = source;
    jpeg_read_header(cinfo, TRUE);
    // Checked before jpeg_start_decompress, which allocates working buffers according to the
    // picture size.
    if (!ImageSizeAllowed(cinfo->image_width, cinfo->image_height)) {
        return false;
    }
    // Grey stays at one component and is widened later. For a colour space libjpeg cannot convert
    // to RGB, starting decompression raises an error and this function returns false.
    if (cinfo->jpeg_color_space != JCS_GRAYSCALE) {
        cinfo->out_color_space = JCS_RGB;
    }
    jpeg_start_decompress(cinfo);
    shape->width = static_cast<int>(cinfo->output_width);
    shape->height = static_cast<int>(cinfo->output_height);
    shape->components = cinfo->output_components;
    return true;
}

// Reads every scanline into the block's rows, widening grey to R = G = B.
bool JpegReadRows(jpeg_decompress_struct* cinfo, const XIMG* target) {
    // Armed anew because the buffer set in JpegStart became invalid when that function returned.
    if (setjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump)) {
        return false;
    }
    const JDIMENSION width = cinfo->output_width;
    // The line comes from libjpeg's image pool, so it is released with the decompression object
    // even when an error jumps out of this function.
    JSAMPARRAY line =
        (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                    width * static_cast<JDIMENSION>(cinfo->output_components), 1);
    // jpeg_read_scanlines advances output_scanline itself, so the row index has to be taken before
    // the call.
    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = static_cast<int>(cinfo->output_scanline);
        if (jpeg_read_scanlines(cinfo, line, 1) != 1) {
            return false;
        }
        uint8_t* row = target->Row(y);
        if (cinfo->output_components == 3) {
            std::memcpy(row, line[0], static_cast<size_t>(width) * 3);
        } else {
            for (JDIMENSION x = 0; x < width; ++x) {
                // A grey value of 100 becomes the three bytes 100, 100, 100.
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = line[0][x];
            }
        }
    }
    // Reads on to the end-of-image marker, so data that stops after the last row but before the
    // marker still fails.
    jpeg_finish_decompress(cinfo);
    return true;
}

// Owns the decompression object for one decode.
class JpegSession {
  public:
    JpegSession() {
        // The defaults are filled in first, then overridden. This must precede Create, because
        // jpeg_create_decompress can already report an error.
        m_cinfo.err = jpeg_std_error(&m_error.manager);
        m_error.manager.error_exit = JpegErrorExit;
        m_error.manager.output_message = JpegOutputMessage;
        m_progress.progress_monitor = JpegLimitScans;
        m_created = Create(&m_cinfo, &m_error);
        if (m_created) {
            // Set after creation because jpeg_create_decompress clears the structure, keeping the
            // error manager but not this pointer.
            m_cinfo.progress = &m_progress;
        }
    }
    ~JpegSession() {
        if (m_created) {
            jpeg_destroy_decompress(&m_cinfo);
        }
    }
    // A copy would still point to the error and progress managers inside the original object.
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;

    bool Created() const { return m_created; }
    jpeg_decompress_struct* Info() { return &m_cinfo; }

  private:
    static bool Create(jpeg_decompress_struct* cinfo, JpegError* error) {
        if (setjmp(error->jump)) {
            return false;
        }
        jpeg_create_decompress(cinfo);
        return true;
    }

    jpeg_decompress_struct m_cinfo{};
    JpegError m_error{};
    jpeg_progress_mgr m_progress{};
    bool m_created = false;
};

int DecodeJpegWithSource(jpeg_source_mgr* source, XIMG* img) {
    JpegSession session;
    JpegShape shape;
    if (!session.Created() || !JpegStart(session.Info(), source, &shape)) {
        return 0;
    }
    // The output size and component count are known only after the start; they decide the block
    // size and which row copy applies.
    if (!ImageSizeAllowed(shape.width, shape.height) || (shape.components != 1 && shape.components != 3)) {
        return 0;
    }
    XIMG decoded;
    decoded.pixels = AllocateRowBlock(shape.height, static_cast<size_t>(XIMG::StrideFor(shape.width, 24)));
    if (decoded.pixels == nullptr || !JpegReadRows(session.Info(), &decoded)) {
        return 0;
    }
    decoded.width = shape.width;
    decoded.height = shape.height;
    decoded.bpp = 24;
    decoded.format = XIMG_RGB;
    *img = std::move(decoded);
    return 1;
}

} // namespace

int DecodeJpegMemory(const uint8_t* bytes, size_t length, XIMG* img) {
    img->Clear();
    if (bytes == nullptr || length == 0) {
        return 0;
    }
    jpeg_source_mgr source{};
    InitSource(&source, JpegFillFromMemory);
    source.next_input_byte = bytes;
    source.bytes_in_buffer = length;
    return DecodeJpegWithSource(&source, img);
}

int DecodeJpegFile(std::string_view path, XIMG* img) {
    img->Clear();
    platform::File file;
    if (file.Open(path, platform::File::kRead) != platform::kOk) {
        return 0;
    }
    // Value-initialised, so the buffered byte count starts at 0.
    auto source = std::make_unique<FileSource>();
    InitSource(&source->manager, JpegFillFromFile);
    // The source borrows the file, which must stay open until the decode returns.
    source->file = &file;
    return DecodeJpegWithSource(&source->manager, img);
}
