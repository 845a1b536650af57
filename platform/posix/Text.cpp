// Text encodings through iconv. UTF-16 goes through "UTF-16LE" with the code units assembled by
// hand, so the byte order of the host never matters.
#include "platform/Text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <string>

namespace platform {

namespace {

std::string IconvName(unsigned codePage) {
    switch (codePage) {
    case kCodePageAnsi:
    case kCodePageUtf8:
        return "UTF-8";
    case 1200:
        return "UTF-16LE";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    case 936:
        return "GBK";
    default:
        return "CP" + std::to_string(codePage);
    }
}

class Converter {
  public:
    Converter(const std::string& to, const std::string& from) : m_cd(iconv_open(to.c_str(), from.c_str())) {}
    ~Converter() {
        if (Ok())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much as it can; returns false on a byte sequence it cannot take (errno tells
    // which: EILSEQ invalid or unrepresentable, EINVAL cut short). *in advances past what was used.
    bool Run(const char*& in, size_t& inLeft, std::string& out) {
        char buffer[1024];
        while (inLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            char* src = const_cast<char*>(in);
            const size_t r = iconv(m_cd, &src, &inLeft, &dst, &dstLeft);
            in = src;
            out.append(buffer, sizeof buffer - dstLeft);
            if (r == static_cast<size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

  private:
    iconv_t m_cd;
};

void AppendUnit(std::string& bytes, char16_t unit) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
}

std::u16string UnitsFromBytes(const std::string& bytes) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return out;
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::u16string ToUtf16(std::string_view text, unsigned codePage) {
    Converter conv("UTF-16LE", IconvName(codePage));
    if (!conv.Ok())
        return {};
    std::string bytes;
    const char* in = text.data();
    size_t left = text.size();
    while (!conv.Run(in, left, bytes)) {
        AppendUnit(bytes, 0xFFFD); // an invalid or cut sequence: one replacement per byte
        ++in;
        --left;
    }
    return UnitsFromBytes(bytes);
}

std::string FromUtf16(std::u16string_view text, unsigned codePage, char defaultChar) {
    Converter conv(IconvName(codePage), "UTF-16LE");
    if (!conv.Ok())
        return {};
    std::string out;
    std::string unit;
    // One character at a time, so that a character the code page cannot hold becomes defaultChar.
    for (size_t i = 0; i < text.size(); ++i) {
        unit.clear();
        AppendUnit(unit, text[i]);
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            AppendUnit(unit, text[++i]);
        const char* in = unit.data();
        size_t left = unit.size();
        const size_t before = out.size();
        if (!conv.Run(in, left, out)) {
            out.resize(before);
            out += defaultChar;
        }
    }
    return out;
}

std::string ConvertCodePage(std::string_view text, unsigned fromCodePage, unsigned toCodePage) {
    if (IconvName(fromCodePage) == IconvName(toCodePage) && IsValidUtf8(text))
        return std::string(text);
    return FromUtf16(ToUtf16(text, fromCodePage), toCodePage);
}

std::string CutAtCharBoundary(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return std::string(text);
    size_t cut = maxBytes;
    // Step back over at most three continuation bytes to the start of the character that would
    // be split; text that is not UTF-8 is cut where asked.
    size_t back = 0;
    while (cut > 0 && back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
        ++back;
    }
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        cut = maxBytes;
    return std::string(text.substr(0, cut));
}

size_t CopyToField(char* field, size_t size, std::string_view text) {
    if (!field || size == 0)
        return 0;
    const std::string kept = CutAtCharBoundary(text, size - 1);
    std::memcpy(field, kept.data(), kept.size());
    field[kept.size()] = '\0';
    return kept.size();
}

namespace {

// The length of the UTF-8 sequence at text[i] (its code point in *cp), 0 when it is not one:
// overlong forms, surrogates and values past U+10FFFF are not.
size_t Utf8SequenceAt(std::string_view text, size_t i, uint32_t* cp) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    if (c < 0x80)
        len = 1, *cp = c;
    else if (c >= 0xC2 && c <= 0xDF)
        len = 2, *cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        len = 3, *cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        len = 4, *cp = c & 0x07;
    else
        return 0;
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        *cp = (*cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && (*cp < 0x800 || (*cp >= 0xD800 && *cp <= 0xDFFF))) ||
        (len == 4 && (*cp < 0x10000 || *cp > 0x10FFFF)))
        return 0;
    return len;
}

void AppendEscaped(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789abcdef";
    for (const char b : bytes) {
        const unsigned char c = static_cast<unsigned char>(b);
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = Utf8SequenceAt(text, i, &cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string ValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = Utf8SequenceAt(text, i, &cp);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out += text.substr(i, len);
            i += len;
        }
    }
    return out;
}

std::string EscapeControls(std::string_view text, bool keepLayout) {
    std::string out;
    out.reserve(text.size());
    uint32_t cp = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t len = Utf8SequenceAt(text, i, &cp);
        const std::string_view bytes = text.substr(i, len ? len : 1);
        const bool layout = keepLayout && (cp == '\n' || cp == '\t');
        if (len == 0 || ((cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) && !layout))
            AppendEscaped(out, bytes);
        else
            out += bytes;
        i += bytes.size();
    }
    return out;
}

} // namespace platform
