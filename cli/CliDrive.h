#pragma once
// The medium arguments of the commands: a drive ("E:", "E:\\") or a host folder.
#include <string>

namespace cli {

// The drive root "E:\\" of "E:", "E:\\", or the folder of a volume (a declared one included);
// empty when the text names no volume's root.
std::string DriveRootArgument(const std::string& argument);

// A drive's root as above, or any other host folder in program form (a copy of a medium's layout).
std::string MediumRootArgument(const std::string& argument);

// root followed by a relative program path, with one separator between them.
std::string UnderRoot(const std::string& root, const char* relative);

} // namespace cli
