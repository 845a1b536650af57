/*
 * Builds a complete pack in memory in the layout UIRES reads: header, directory, names block and
 * image data, back to back. Named sources are sorted and checked first, then a pass over them adds
 * up the sizes so that the output is allocated once, and a second pass fills directory, names and
 * data side by side. Without names the sources keep the caller's order, which decides their image
 * numbers.
 */
#include "uikit/res/UiPackWriter.h"

#include "uikit/res/UIRES.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

namespace {

void PutLe16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. The caller makes sure that four bytes
// exist at the position.
void PutLe32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

bool NameBefore(const UiPackSource& a, const UiPackSource& b) {
    // std::string compares char_traits<char>, which is unsigned-byte order as strcmp is.
    return a.name < b.name;
}

bool CheckNames(const std::vector<UiPackSource>& sources, std::string* why) {
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string& name = sources[i].name;
        if (name.empty() || name.find('\0') != std::string::npos) {
            *why = "an image name is empty or holds a zero byte";
            return false;
        }
        // Needs sorted sources: equal names then stand side by side, and comparing neighbours
        // finds every duplicate.
        if (i > 0 && name == sources[i - 1].name) {
            *why = "the name \"" + name + "\" occurs twice";
            return false;
        }
    }
    return true;
}

} // namespace

bool BuildUiPack(std::vector<UiPackSource> sources, const UiPackOptions& options, std::string* out,
                 std::string* why) {
    if (options.withNames) {
        std::stable_sort(sources.begin(), sources.end(), NameBefore);
        if (!CheckNames(sources, why)) {
            return false;
        }
    }
    const size_t recordSize = options.withNames ? UIRES::kRecordSizeNamed : UIRES::kRecordSizeUnnamed;
    uint64_t namesSize = 0;
    uint64_t dataSize = 0;
    for (const UiPackSource& source : sources) {
        namesSize += options.withNames ? source.name.size() + 1 : 0;
        dataSize += source.data.size();
    }
    // Three named sources put the names block at 28 + 3 × 16 = 76.
    const uint64_t namesOffset = UIRES::kHeaderSize + recordSize * sources.size();
    const uint64_t total = namesOffset + namesSize + dataSize;
    // Offsets and sizes are 32-bit fields in the file; with the total bounded here, the casts of
    // them below lose nothing.
    if (total > UINT32_MAX) {
        *why = "the pack would be larger than 4 GiB";
        return false;
    }
    try {
        // The zero fill also supplies the two unused bytes after each record's type.
        out->assign(static_cast<size_t>(total), '\0');
    } catch (const std::bad_alloc&) {
        *why = "out of memory";
        return false;
    }
    // Eight bytes take in the literal's terminating zero, which is part of the magic.
    std::memcpy(out->data(), "UIB_1.2", 8);
    PutLe32(*out, 8, options.headerA);
    PutLe32(*out, 12, options.headerB);
    PutLe32(*out, 16, static_cast<uint32_t>(sources.size()));
    PutLe32(*out, 20, static_cast<uint32_t>(namesOffset));
    PutLe32(*out, 24, static_cast<uint32_t>(namesSize));
    size_t record = UIRES::kHeaderSize;
    size_t name = static_cast<size_t>(namesOffset);
    size_t data = static_cast<size_t>(namesOffset + namesSize);
    for (const UiPackSource& source : sources) {
        size_t field = record;
        if (options.withNames) {
            // Name offsets count from the start of the names block, while the data offsets below
            // count from the start of the file.
            PutLe32(*out, field, static_cast<uint32_t>(name - namesOffset));
            std::memcpy(out->data() + name, source.name.c_str(), source.name.size() + 1);
            name += source.name.size() + 1;
            field += 4;
        }
        PutLe16(*out, field, static_cast<uint16_t>(source.type));
        PutLe32(*out, field + 4, static_cast<uint32_t>(data));
        PutLe32(*out, field + 8, static_cast<uint32_t>(source.data.size()));
        std::memcpy(out->data() + data, source.data.data(), source.data.size());
        data += source.data.size();
        record += recordSize;
    }
    return true;
}

int16_t UiPackTypeForExtension(std::string_view extension) {
    std::string lower(extension);
    // The extension is expected with its dot: ".JPG" becomes a JPEG entry, "jpg" a raw one. The
    // lambda takes unsigned char because std::tolower is undefined for negative values other than
    // EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == ".bmp") {
        return UIRES_BMP;
    }
    if (lower == ".png") {
        return UIRES_PNG;
    }
    if (lower == ".jpg" || lower == ".jpeg") {
        return UIRES_JPEG;
    }
    return UIRES_RAW;
}
