#pragma once
// Where a listed file goes on the medium: the folders of its path, each entered without following
// a link (a link in the way is replaced by a real folder), and its own name in the last one.
#include "platform/Folder.h"

#include <map>
#include <string>
#include <string_view>

namespace media {

struct Placement {
    platform::Folder folder; // the file's folder on the medium, held open
    std::string name;        // the file's name in it
    platform::Error error = platform::kOk;
};

// relativePath: a safe listed path ("\\NAVI\\ZQ\\a.dat", see base::IsSafeListPath) below `root`.
Placement PlaceBelow(const platform::Folder& root, std::string_view relativePath);

// Places the files of one copy run. The folders it entered stay open for the next file of the same
// folder: a run of small files would otherwise walk (and make) every folder of its path once per file.
// Held folders are the ones entered from `root`, so they stay on the medium `root` is on.
class Placer {
  public:
    explicit Placer(const platform::Folder& root) : m_root(root) {}
    Placement Place(std::string_view relativePath);

  private:
    const platform::Folder& m_root;
    std::map<std::string, platform::Folder, std::less<>> m_entered; // by the folders' path
};

} // namespace media
