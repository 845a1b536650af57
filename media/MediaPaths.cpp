#include "media/MediaPaths.h"

namespace media {

namespace {

std::string Backslashes(std::string_view path) {
    std::string out(path);
    for (char& c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
}

} // namespace

bool IsSafeRelativePath(std::string_view relative) {
    std::string p = Backslashes(relative);
    if (!p.empty() && p[0] == '\\')
        p.erase(0, 1);
    if (p.empty() || p[0] == '\\')
        return false;
    size_t start = 0;
    for (;;) {
        const size_t end = p.find('\\', start);
        const std::string_view part =
            std::string_view(p).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part) {
            if (c == ':' || static_cast<unsigned char>(c) < 0x20)
                return false;
        }
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

std::string DriveRootForm(std::string_view root) {
    if (root.size() == 2 && root[1] == ':')
        return std::string(root) + "\\";
    return std::string(root);
}

std::string JoinUnderRoot(std::string_view root, std::string_view relative) {
    if (root.empty() || !IsSafeRelativePath(relative))
        return {};
    std::string out = DriveRootForm(root);
    if (out.back() != '\\' && out.back() != '/')
        out += '\\';
    std::string rel = Backslashes(relative);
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
