#include "media/MediaPaths.h"

#include "download/ListPath.h"

namespace media {

std::string DriveRootForm(std::string_view root) {
    if (root.size() == 2 && root[1] == ':')
        return std::string(root) + "\\";
    return std::string(root);
}

std::string JoinUnderRoot(std::string_view root, std::string_view relative) {
    // The list's own rule: a path from the server or the medium never leaves the root.
    if (root.empty() || !download::IsSafeListPath(relative))
        return {};
    std::string out = DriveRootForm(root);
    if (out.back() != '\\' && out.back() != '/')
        out += '\\';
    std::string rel = download::ToBackslashes(relative);
    if (rel[0] == '\\')
        rel.erase(0, 1);
    return out + rel;
}

std::string ParentFolder(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return {};
    return std::string(path.substr(0, slash));
}

} // namespace media
