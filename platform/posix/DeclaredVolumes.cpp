/*
 * Turns the text of a declarations file into a list of volumes. Each line is cut into tokens and
 * checked field by field; a line that fails is dropped without a message and the others still
 * count. The capacity reader serves the line parser twice: to tell a label from a size, and to
 * store the size.
 */
#include "DeclaredVolumes.h"

#include <cctype>

namespace platform::detail {

namespace {

std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        // A '\r' before the newline counts as a blank, so CRLF line ends do no harm here.
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        if (i >= line.size())
            break;
        std::string token;
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            // A quote that is never closed takes the rest of the line; i then lands past the end,
            // which stops the loop.
            const size_t end = close == std::string_view::npos ? line.size() : close;
            token = std::string(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            const size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                ++i;
            token = std::string(line.substr(start, i - start));
        }
        out.push_back(std::move(token));
    }
    return out;
}

bool ParseType(std::string type, DriveType& out) {
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type == "removable")
        out = DriveType::Removable;
    else if (type == "fixed")
        out = DriveType::Fixed;
    else
        return false;
    return true;
}

bool ParseLine(std::string_view line, const std::string& baseFolder, DeclaredVolume& out) {
    const std::vector<std::string> t = Tokens(line);
    if (t.size() < 3 || t[0].empty() || t[0][0] == '#')
        return false;
    // Both "E" and "E:" are accepted; any other second character refuses the line.
    if (t[0].size() > 2 || (t[0].size() == 2 && t[0][1] != ':'))
        return false;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0][0])));
    if (letter < 'D' || letter > 'Z')
        return false;
    if (!ParseType(t[2], out.type) || t[1].empty())
        return false;
    out.letter = letter;
    // An absolute folder stays as it is; "card/" with the base folder "/data" becomes
    // "/data/card". The loop below stops at one character, so "/" survives.
    out.folder = t[1][0] == '/' || baseFolder.empty() ? t[1] : baseFolder + "/" + t[1];
    while (out.folder.size() > 1 && out.folder.back() == '/')
        out.folder.pop_back();
    size_t next = 3;
    // The label is optional: a last token that reads as a size is the capacity.
    if (t.size() > 3 && !(t.size() == 4 && ParseCapacity(t[3], out.capacity)))
        out.label = t[next++];
    // With "NAVI 16G" the label moved next to 4; with "16G" alone it stayed at 3. Either way
    // t[next], if there is one, must be a size, or the line is refused.
    if (t.size() > next && !ParseCapacity(t[next], out.capacity))
        return false;
    return true;
}

} // namespace

bool ParseCapacity(std::string_view text, uint64_t& out) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return false;
    uint64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Up to this limit value * 10 + 9 still fits in 64 bits, so no further digit can wrap the
        // number.
        if (value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    unsigned shift = 0;
    if (i < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[i]))) {
        case 'K':
            shift = 10;
            break;
        case 'M':
            shift = 20;
            break;
        case 'G':
            shift = 30;
            break;
        case 'T':
            shift = 40;
            break;
        default:
            return false;
        }
        ++i;
        if (i < text.size() && std::toupper(static_cast<unsigned char>(text[i])) == 'B')
            ++i;
    }
    // Leftover characters refuse the text, and so does a value whose top bits the shift would
    // lose: with T the largest is 16777215.
    if (i != text.size() || value > (UINT64_MAX >> shift))
        return false;
    out = value << shift;
    return true;
}

std::vector<DeclaredVolume> ParseDeclaredVolumes(std::string_view text, const std::string& baseFolder) {
    std::vector<DeclaredVolume> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        DeclaredVolume v;
        if (ParseLine(text.substr(pos, end - pos), baseFolder, v)) {
            bool taken = false;
            for (const DeclaredVolume& other : out)
                taken = taken || other.letter == v.letter;
            if (!taken)
                out.push_back(std::move(v)); // the first declaration of a letter wins
        }
        pos = end + 1;
    }
    return out;
}

} // namespace platform::detail
