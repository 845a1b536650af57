/*
 * Converts UTF-8 to UTF-16 and can record the byte offset each output unit came from.
 * DecodeNarrowText takes one code point at a time from DecodeOne and advances by the length it
 * reports, stopping at a NUL, the end or a full buffer.
 */
#include "uikit/draw/NarrowText.h"

#include <cstdint>

namespace {

// One UTF-8 sequence at text[i]: the code point (U+FFFD for a bad sequence) and its length.
char32_t DecodeOne(std::string_view text, size_t i, int* length) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    *length = 1;
    if (b0 < 0x80) {
        return b0;
    }
    int need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0xFFFD;
    }
    // The last byte would sit at i + need, so a cut-off sequence gives U+FFFD with length 1 and
    // decoding resumes at the next byte.
    if (i + static_cast<size_t>(need) >= text.size()) {
        return 0xFFFD;
    }
    for (int k = 1; k <= need; ++k) {
        const auto b = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, surrogates and values above U+10FFFF; the whole sequence is
    // consumed, so C0 80 gives one U+FFFD, not two.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        *length = need + 1;
        return 0xFFFD;
    }
    *length = need + 1;
    return cp;
}

} // namespace

int DecodeNarrowText(std::string_view text, char16_t* out, int* offsets, int capacity, int* consumed) {
    int count = 0;
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        int length = 1;
        const char32_t cp = DecodeOne(text, i, &length);
        const int units = cp >= 0x10000 ? 2 : 1;
        // A surrogate pair is never split: with one unit left, decoding stops before it.
        if (count + units > capacity) {
            break;
        }
        if (offsets != nullptr) {
            offsets[count] = static_cast<int>(i);
            if (units == 2) {
                offsets[count + 1] = static_cast<int>(i);
            }
        }
        if (units == 2) {
            // U+1F600 gives v = 0xF600, hence D83D and DE00.
            const char32_t v = cp - 0x10000;
            out[count++] = static_cast<char16_t>(0xD800 + (v >> 10));
            out[count++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else {
            out[count++] = static_cast<char16_t>(cp);
        }
        i += static_cast<size_t>(length);
    }
    if (offsets != nullptr) {
        // The end offset needs one more slot, so offsets must hold capacity + 1 entries.
        offsets[count] = static_cast<int>(i);
    }
    if (consumed != nullptr) {
        *consumed = static_cast<int>(i);
    }
    return count;
}
