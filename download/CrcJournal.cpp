/*
 * Turns one CRC entry into a journal line and back. Parsing peels the numbers off the right end,
 * time first, then size, then CRC, and what is left is the path; a malformed number rejects the
 * whole line instead of being read in part.
 */
#include "download/CrcJournal.h"

#include <cinttypes>
#include <cstdio>

namespace download {
namespace {

// The last "|"-separated field of *text as a number of at most 20 digits; *text loses it.
bool TakeLastNumber(std::string_view* text, uint64_t* value) {
    const size_t bar = text->rfind('|');
    if (bar == std::string_view::npos)
        return false;
    const std::string_view digits = text->substr(bar + 1);
    if (digits.empty() || digits.size() > 20 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    uint64_t v = 0;
    for (const char c : digits) {
        const uint64_t d = static_cast<uint64_t>(c - '0');
        // Tested before multiplying: 18446744073709551615 passes and 18446744073709551616 fails
        // here, though both have the 20 digits allowed above.
        if (v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *value = v;
    text->remove_suffix(text->size() - bar);
    return true;
}

} // namespace

std::string CrcJournalLine(int kind, std::string_view relativePath, const CrcEntry& entry) {
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, "|%u|%" PRIu64 "|%" PRIu64 "\n", entry.crc, entry.size,
                  entry.writeTime);
    std::string line = kind != 0 ? "M|" : "F|";
    line += relativePath;
    line += numbers;
    return line;
}

bool ParseCrcJournalLine(std::string_view line, int* kind, std::string* relativePath, CrcEntry* entry) {
    if (line.size() < 3 || (line[0] != 'M' && line[0] != 'F') || line[1] != '|')
        return false;
    uint64_t crc = 0, size = 0, time = 0;
    std::string_view rest = line.substr(2);
    // "M|\a|b.bin|7|20|30" yields time 30, size 20, crc 7 and the path "\a|b.bin". The outputs are
    // written only after every test has passed, so a false return leaves them as they were.
    if (!TakeLastNumber(&rest, &time) || !TakeLastNumber(&rest, &size) || !TakeLastNumber(&rest, &crc) ||
        crc > UINT32_MAX || rest.empty())
        return false;
    *kind = line[0] == 'M' ? 1 : 0;
    *relativePath = std::string(rest);
    entry->crc = static_cast<uint32_t>(crc);
    entry->size = size;
    entry->writeTime = time;
    entry->stamped = true;
    return true;
}

std::string CrcJournalPath(std::string_view cacheFilePath) {
    return std::string(cacheFilePath) + ".journal";
}

} // namespace download
