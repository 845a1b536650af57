#pragma once
// SHA-256 of a file, as lower-case hexadecimal text (empty when the file cannot be read).
#include <string>
#include <string_view>

namespace workflow {

std::string Sha256Hex(std::string_view data);
std::string FileSha256Hex(std::string_view path);

} // namespace workflow
