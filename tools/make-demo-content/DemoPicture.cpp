/*
 * Draws a simple car in a given colour and returns it as the bytes of a PNG, with zlib for the
 * compression and the checksums. Shade works out each pixel from its position alone; the rows are
 * collected, compressed in one go and wrapped in chunks. Nothing is kept between calls.
 */
#include "tools/make-demo-content/DemoPicture.h"

#include <zlib.h>

#include <cmath>
#include <vector>

namespace demo {
namespace {

// Highest byte first, as PNG wants its numbers: 258 becomes 00 00 01 02.
void PutBigEndian(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, but the checksum covers the type as well, hence the joined
// body.
void Chunk(std::string& png, const char* type, const std::string& data) {
    PutBigEndian(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    PutBigEndian(png,
                 static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// Body, cabin and two wheels over a soft vertical gradient.
void Shade(int x, int y, int w, int h, uint32_t rgb, uint8_t* px) {
    double fy = static_cast<double>(y) / h;
    uint8_t bg = static_cast<uint8_t>(235 - 40 * fy);
    px[0] = px[1] = bg;
    px[2] = static_cast<uint8_t>(std::min(255, bg + 12));
    double cx = static_cast<double>(x) / w, cy = fy;
    bool body = cx > 0.1 && cx < 0.9 && cy > 0.45 && cy < 0.72;
    bool cabin =
        cx > 0.28 && cx < 0.7 && cy > 0.28 && cy <= 0.45 && (cy - 0.28) * 1.2 > std::abs(cx - 0.49) - 0.2;
    // Measured in pixels, so the wheels stay round when width and height differ.
    auto wheel = [&](double wx) { return std::hypot((cx - wx) * w, (cy - 0.72) * h) < h * 0.11; };
    if (body || cabin) {
        double light = 1.0 - 0.35 * (cy - 0.28);
        px[0] = static_cast<uint8_t>(((rgb >> 16) & 0xFF) * light);
        px[1] = static_cast<uint8_t>(((rgb >> 8) & 0xFF) * light);
        px[2] = static_cast<uint8_t>((rgb & 0xFF) * light);
    }
    if (cabin && cy > 0.31 && cx > 0.33 && cx < 0.66)
        px[0] = 170, px[1] = 205, px[2] = 230;
    // Painted last, so the wheels cover the body's lower edge.
    if (wheel(0.27) || wheel(0.73))
        px[0] = px[1] = px[2] = 40;
}

} // namespace

std::string MakeCarPicturePng(int width, int height, uint32_t rgb) {
    std::string raw;
    for (int y = 0; y < height; ++y) {
        // Each PNG row starts with its filter type; 0 means the pixels follow unchanged.
        raw += '\0';
        for (int x = 0; x < width; ++x) {
            uint8_t px[3];
            Shade(x, y, width, height, rgb, px);
            raw.append(reinterpret_cast<const char*>(px), 3);
        }
    }
    // First the upper limit for the buffer, then, after compress2, the real length that IDAT uses.
    uLongf size = compressBound(raw.size());
    std::vector<Bytef> packed(size);
    compress2(packed.data(), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9);
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // The length is given because the zero bytes would otherwise end the string after two.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), size));
    Chunk(png, "IEND", "");
    return png;
}

} // namespace demo
