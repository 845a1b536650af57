/*
 * Parses the text of Linux's mountinfo table into MountEntry values, without touching the file
 * system. ParseMountInfo cuts the text into lines, ParseLine picks the fields of each, and lines
 * it rejects are left out. Fields are split before their octal escapes are decoded, so an escaped
 * space in a path does not break the field in two.
 */
#include "MountInfo.h"

namespace platform::detail {

namespace {

bool IsOctal(char c) {
    return c >= '0' && c <= '7';
}

// Runs of blanks count as one separator, so no field is empty. The views point into `line` and are
// valid only as long as its text.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
            ++pos;
        if (pos > start)
            fields.push_back(line.substr(start, pos - start));
    }
    return fields;
}

bool ParseLine(std::string_view line, MountEntry& out) {
    const std::vector<std::string_view> f = SplitFields(line);
    // id parent maj:min root mountpoint options [optional…] - fstype source superoptions
    size_t dash = 6;
    // The number of optional fields varies, so the lone "-" is searched from index 6. In "25 1
    // 8:17 / /media/usb rw shared:3 - vfat /dev/sdb1 ro" it is at index 7, the type at 8 and the
    // source at 9. Passing the check below also proves that fields 2 to 5 exist.
    while (dash < f.size() && f[dash] != "-")
        ++dash;
    if (dash + 1 >= f.size())
        return false; // no file-system type
    out.majorMinor = std::string(f[2]);
    out.root = DecodeOctalEscapes(f[3]);
    out.mountPoint = DecodeOctalEscapes(f[4]);
    out.fsType = DecodeOctalEscapes(f[dash + 1]);
    out.source = dash + 2 < f.size() ? DecodeOctalEscapes(f[dash + 2]) : std::string();
    // Matches "ro" only as a whole option: "rw,errors=remount-ro" does not count as read-only.
    const auto readOnly = [](std::string_view options) {
        return options == "ro" || options.rfind("ro,", 0) == 0 ||
               options.find(",ro,") != std::string_view::npos ||
               (options.size() > 3 && options.substr(options.size() - 3) == ",ro");
    };
    // Either the mount's own options or those of the file system behind it can make the volume
    // read-only; the line in the example above is read-only through its last field.
    out.readOnly = readOnly(f[5]) || (dash + 3 < f.size() && readOnly(f[dash + 3]));
    return !out.mountPoint.empty() && out.mountPoint[0] == '/';
}

} // namespace

std::string DecodeOctalEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits
        // after it is copied as it stands.
        if (text[i] == '\\' && i + 3 < text.size() && IsOctal(text[i + 1]) && IsOctal(text[i + 2]) &&
            IsOctal(text[i + 3])) {
            out += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) |
                                     (text[i + 3] - '0'));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline; it then runs to the end of the text.
        if (end == std::string_view::npos)
            end = text.size();
        MountEntry e;
        if (ParseLine(text.substr(pos, end - pos), e))
            entries.push_back(std::move(e));
        pos = end + 1;
    }
    return entries;
}

} // namespace platform::detail
