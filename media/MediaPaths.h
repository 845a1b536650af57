#pragma once
// Joining a listed relative path to a root without ever leaving that root.
#include <string>
#include <string_view>

namespace media {

// True for "\\NAVI\\a.dat", "NAVI/a.dat": one optional leading separator, then non-empty
// components. Refused: "." and ".." components, a drive prefix or any ':', a second leading
// separator (UNC or absolute forms), control characters.
bool IsSafeRelativePath(std::string_view relative);

// root (a separator added when missing; "E:" becomes "E:\\") + the relative path with '\\'
// separators. Empty when the relative path is not safe or the root is empty.
std::string JoinUnderRoot(std::string_view root, std::string_view relative);

// "E:" → "E:\\"; any other text unchanged.
std::string DriveRootForm(std::string_view root);

// The folder part of a path ("E:\\a\\b.dat" → "E:\\a"); empty when it has no separator.
std::string ParentFolder(std::string_view path);

} // namespace media
