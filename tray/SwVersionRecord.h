#pragma once
// The medium's firmware record "swversion\\swversion.info" as the tray program reads it: only the
// vehicle model code, the text of the first line before its first ".".
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tray {

inline constexpr size_t kRecordLineMax = 511; // bytes of the first line that are read

// The record's path on a medium, given the medium's root in program form ("E:\\" or a host mount).
std::string RecordPathOnMedium(std::string_view mediumRoot);

// The model code of a record's first bytes: the line ends at CR, LF or NUL (the updater reads the
// same record that way); the code is the text before the first "." (the whole line without one).
std::string ModelCodeOfLine(std::string_view firstBytes);

// Reads the model code from a record file (program form). No value when the file does not exist
// or cannot be opened; an empty or unreadable first line gives an empty code.
std::optional<std::string> ReadModelCode(std::string_view recordPath);

} // namespace tray
