#pragma once
// The vehicle folder name F, made from a submodel's "description". F becomes a part of local paths
// (D\F\..., D\F_version.json), so text from the server must never reach outside the download
// folder D. The rule:
//   - invalid UTF-8 is replaced (U+FFFD), so the name is valid text;
//   - "\", "/" and ":" (separators and drive or stream prefixes) and control characters
//     (below 0x20, and 0x7F) each become "_";
//   - a name made only of dots ("", ".", "..", ...) has every dot replaced: "_" for an empty one;
//   - the result is cut to 127 bytes at a character boundary (the folder-name field).
// Everything else, Korean text and blanks included, stays as it is.
#include <string>
#include <string_view>

namespace workflow {

constexpr size_t kFolderNameFieldBytes = 128;

std::string MakeVehicleFolderName(std::string_view description);

} // namespace workflow
