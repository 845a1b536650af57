// The formatter command line: parsing it, deciding whether the drive may be formatted, and
// dispatching to the declared-volume or the device path.
#include "platform/Format.h"

#include "FormatSteps.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string Upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values, so the char goes through unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The results are views into line, which must outlive them. Runs of spaces give no empty tokens,
// and a quoted space still splits.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        const size_t start = pos;
        while (pos < line.size() && line[pos] != ' ')
            ++pos;
        if (pos > start)
            out.push_back(line.substr(start, pos - start));
    }
    return out;
}

// Options match in either case, but the label is taken from the token as typed. A label with a
// space fails: "/V:MY DISK" leaves "DISK", which is no option, and the whole command is refused.
bool ParseOption(std::string_view token, FormatCommand& out) {
    const std::string upper = Upper(token);
    if (upper.rfind("/FS:", 0) == 0) {
        out.fileSystem = upper.substr(4);
        // "/fs:fat32" gives "FAT32"; a bare "/FS:" is refused, while a bare "/V:" is an empty
        // label.
        return !out.fileSystem.empty();
    }
    if (upper.rfind("/V:", 0) == 0) {
        out.label = std::string(token.substr(3));
        return true;
    }
    // The assignment is also the result: it sets the flag and returns true.
    if (upper == "/Y")
        return out.confirmed = true;
    if (upper == "/Q")
        return out.quick = true;
    // "d:" gives 'D'. A second drive finds letter already set and is refused, so a command names
    // one drive at most.
    if (token.size() == 2 && token[1] == ':' && std::isalpha(static_cast<unsigned char>(token[0])) &&
        !out.letter) {
        out.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
        return true;
    }
    return false;
}

int Report(std::string* message, int code, const std::string& text) {
    if (message)
        *message = text;
    return code;
}

} // namespace

// out is reset first, but after a false return it may hold the options read so far and must not be
// used.
bool ParseFormatCommand(std::string_view commandLine, FormatCommand& out) {
    out = FormatCommand{};
    const std::vector<std::string_view> tokens = Tokens(commandLine);
    if (tokens.empty() || Upper(tokens[0]) != "FORMAT.COM")
        return false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        if (!ParseOption(tokens[i], out))
            return false;
    }
    return out.letter != 0;
}

// Up to 11 characters, the room a FAT label has; empty is valid. UdisksFormatOptions relies on
// quotes and backslashes being refused here.
bool IsValidFatLabel(std::string_view label) {
    if (label.size() > 11)
        return false;
    for (const char c : label) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

// The text is checked first, then the volume, and no formatting step starts until all checks have
// passed. A new check belongs before the dispatch at the end.
int RunFormatCommand(std::string_view commandLine, std::string* message) {
    FormatCommand cmd;
    if (!ParseFormatCommand(commandLine, cmd))
        return Report(message, kFormatExitBadCommand, "command not understood");
    if (!IsValidFatLabel(cmd.label))
        return Report(message, kFormatExitBadCommand, "invalid volume label");
    if (!cmd.confirmed)
        return Report(message, kFormatExitDeclined, "a format without /Y needs a question");
    if (cmd.fileSystem != "FAT32" && cmd.fileSystem != "FAT")
        return Report(message, kFormatExitFailed, "file system not supported here: " + cmd.fileSystem);
    VolumeInfo volume;
    if (!FindVolume(cmd.letter, volume))
        return Report(message, kFormatExitFailed, "no such drive");
    // An empty refusal means the drive may be formatted; otherwise the text is the reason and goes
    // into the message.
    const std::string refusal = FormatRefusal(volume);
    if (!refusal.empty())
        return Report(message, kFormatExitFailed, "refused: " + refusal);
    // From here on data is destroyed. Both paths fill in message themselves, so only the exit code
    // is left to choose.
    const bool ok = volume.declared ? detail::FormatDeclaredVolume(volume, cmd, message)
                                    : detail::FormatDeviceVolume(volume, cmd, message);
    return ok ? kFormatExitOk : kFormatExitFailed;
}

} // namespace platform
