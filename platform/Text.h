#pragma once
// Text encodings. The program's narrow ("ANSI") code page is UTF-8 on Linux; conversions to and
// from UTF-16 and any other code page (949 included) go through iconv.
#include <string>
#include <string_view>

namespace platform {

constexpr unsigned kCodePageUtf8 = 65001;
constexpr unsigned kCodePageAnsi = 0; // the narrow code page of this backend (UTF-8)

// Code page → UTF-16. Invalid input bytes become U+FFFD.
std::u16string ToUtf16(std::string_view text, unsigned codePage = kCodePageAnsi);
// UTF-16 → code page. Characters the code page cannot hold become defaultChar.
std::string FromUtf16(std::u16string_view text, unsigned codePage = kCodePageAnsi, char defaultChar = '?');
// Between two narrow code pages.
std::string ConvertCodePage(std::string_view text, unsigned fromCodePage, unsigned toCodePage);

// Copies text into a field of `size` bytes (terminator included), cut at a character boundary of
// the narrow code page so that no multi-byte character is split. Returns the bytes kept.
size_t CopyToField(char* field, size_t size, std::string_view text);
// The same cut on a std::string: at most maxBytes bytes, at a character boundary.
std::string CutAtCharBoundary(std::string_view text, size_t maxBytes);

bool IsValidUtf8(std::string_view text);
// The text with every byte that is not part of a UTF-8 character replaced by U+FFFD.
std::string ValidUtf8(std::string_view text);

// Text from a server or a medium made safe to print on a terminal: control characters (C0, DEL,
// C1) and bytes that are not UTF-8 become "\xNN", so no escape sequence reaches the terminal.
// keepLayout keeps line feeds and tabs (whole messages); fields escape them too.
std::string EscapeControls(std::string_view text, bool keepLayout = false);

} // namespace platform
