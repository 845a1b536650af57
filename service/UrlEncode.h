#pragma once
// The two text conversions every service address goes through.
#include <string>
#include <string_view>

namespace service {

// Narrow (ANSI) text → UTF-8, through UTF-16.
std::string ToUtf8(std::string_view ansi);

// Percent-encoding byte by byte: ASCII letters and digits and "-", ".", "/", ":", "_" are kept,
// every other byte becomes "%" and two upper-case hexadecimal digits. "?", "=", "&" and "%" are
// encoded too, so a whole address passed through here keeps no query syntax of its own.
std::string UrlEncode(std::string_view text);

} // namespace service
