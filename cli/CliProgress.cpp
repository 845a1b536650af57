/*
 * Formats the progress text in a fixed buffer, then writes it over the terminal's current line or
 * as a line of its own.
 */
#include "cli/CliProgress.h"

#include "cli/CliCommand.h"

#include <cstdio>

namespace cli {

std::string FileNameOf(const std::string& path) {
    // Without a separator, npos + 1 wraps to 0 and the whole path is returned.
    return path.substr(path.find_last_of("\\/") + 1);
}

void PrintProgressLine(std::ostream& out, bool terminal, uint64_t done, uint64_t total,
                       const std::string& middle, const std::string& file) {
    char line[512];
    // A total of 0 shows 100.0%. Megabytes are cut to whole ones: 3145727 bytes show as 2.
    std::snprintf(line, sizeof line, "%5.1f%%  %llu/%llu MB  %s  %s",
                  total ? 100.0 * static_cast<double>(done) / static_cast<double>(total) : 100.0,
                  static_cast<unsigned long long>(done >> 20), static_cast<unsigned long long>(total >> 20),
                  middle.c_str(), Printable(file).c_str());
    if (terminal) {
        out << "\r\x1b[K" << line << std::flush;
    } else {
        out << line << "\n";
    }
}

} // namespace cli
