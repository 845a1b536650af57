#pragma once
// Joining a listed relative path to a root without ever leaving that root.
#include <string>
#include <string_view>

namespace media {

// root (a separator added when missing; "E:" becomes "E:\\") + the relative path with '\\'
// separators. Empty when the relative path is not a safe list path (download::IsSafeListPath) or
// the root is empty.
std::string JoinUnderRoot(std::string_view root, std::string_view relative);

// "E:" → "E:\\"; any other text unchanged.
std::string DriveRootForm(std::string_view root);

// The folder part of a path ("E:\\a\\b.dat" → "E:\\a"); empty when it has no separator.
std::string ParentFolder(std::string_view path);

} // namespace media
