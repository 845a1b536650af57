#pragma once
// The program's narrow text to UTF-16 for the text renderer, without allocating: the narrow code
// page of this backend is UTF-8, decoded here straight into a caller's fixed buffer together
// with the byte offset of every character (so wrapped text can resume at a byte position).
// Invalid bytes become U+FFFD. Internal to the drawing library.
#include <string_view>

constexpr int kMaxTextChars = 256;

// Decodes up to `capacity` UTF-16 units of text. offsets[i] (when given) receives the byte offset
// where unit i starts; offsets[count] the offset after the last decoded character. *consumed
// (when given) the bytes decoded. Returns the number of units.
int DecodeNarrowText(std::string_view text, char16_t* out, int* offsets, int capacity,
                     int* consumed = nullptr);
