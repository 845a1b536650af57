/*
 * Converts service text to UTF-8 and percent-encodes it. The two steps are independent, so text
 * has to be converted first if its escapes are to carry UTF-8 bytes.
 */
#include "service/UrlEncode.h"

#include "platform/Text.h"

namespace service {

std::string ToUtf8(std::string_view ansi) {
    return platform::FromUtf16(platform::ToUtf16(ansi, platform::kCodePageAnsi), platform::kCodePageUtf8);
}

std::string UrlEncode(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, since a negative char would index kHex below zero: byte 0xEA splits into 0xE and
    // 0xA and gives "%EA".
    for (unsigned char c : text) {
        bool safe = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                    c == '.' || c == '/' || c == ':' || c == '_';
        if (safe) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

} // namespace service
