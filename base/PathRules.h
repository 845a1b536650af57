#pragma once
// Paths in the program's own form ('\\' separators, "E:" drive roots) and the rule that keeps a
// path from a server list or a medium below the folder it is joined to: a path is refused before
// any file is touched when it could leave that folder.
#include <string>
#include <string_view>

namespace base {

// True when the list path is a plain relative path: one optional leading "/" or "\\", then
// non-empty components that are not "." or "..", no drive prefix or other ":", no control
// characters, at most 259 characters in all and at most 255 bytes per component (the longest
// name a file system holds).
bool IsSafeListPath(std::string_view path);

// rel with every "/" turned into "\\".
std::string ToBackslashes(std::string_view rel);
// The place below a root that a list path names, as one text: '\\' separators, no leading one
// ("/NAVI/a.bin" and "NAVI\\a.bin" are both "NAVI\\a.bin").
std::string PlaceBelowRoot(std::string_view rel);

// root (a separator added when missing; "E:" becomes "E:\\") + the relative path with '\\'
// separators. Empty when the relative path is not a safe list path (IsSafeListPath) or the root
// is empty.
std::string JoinUnderRoot(std::string_view root, std::string_view relative);

// "E:" → "E:\\"; any other text unchanged.
std::string DriveRootForm(std::string_view root);

// The folder part of a path ("E:\\a\\b.dat" → "E:\\a"); empty when it has no separator.
std::string ParentFolder(std::string_view path);

} // namespace base
