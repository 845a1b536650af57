#pragma once
// Where a listed file goes on the medium: the folders of its path, each entered without following
// a link (a link in the way is replaced by a real folder), and its own name in the last one.
#include "platform/Folder.h"

#include <string>
#include <string_view>

namespace media {

struct Placement {
    platform::Folder folder; // the file's folder on the medium, held open
    std::string name;        // the file's name in it
    platform::Error error = platform::kOk;
};

// relativePath: a safe listed path ("\\NAVI\\ZQ\\a.dat", see download::IsSafeListPath) below `root`.
Placement PlaceBelow(const platform::Folder& root, std::string_view relativePath);

} // namespace media
