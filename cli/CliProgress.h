#pragma once
// The progress line of the long commands: percentage and megabytes, then what the command adds,
// then the current file's name. On a terminal the line is redrawn in place; otherwise each call
// prints a line of its own.
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace cli {

// The part after the last separator of a program or host path.
std::string FileNameOf(const std::string& path);

void PrintProgressLine(std::ostream& out, bool terminal, uint64_t done, uint64_t total,
                       const std::string& middle, const std::string& file);

} // namespace cli
