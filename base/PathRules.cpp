/*
 * Judges list paths by their text alone and turns them into backslash paths, without touching the
 * file system. JoinUnderRoot runs IsSafeListPath before it builds anything. PlaceBelowRoot and
 * ToBackslashes only rewrite separators, so a ".." passes through them unchanged.
 */
#include "base/PathRules.h"

namespace base {
namespace {

constexpr size_t kMaxNameBytes = 255;

} // namespace

bool IsSafeListPath(std::string_view path) {
    if (path.empty() || path.size() > 259)
        return false;
    if (path.front() == '/' || path.front() == '\\')
        path.remove_prefix(1);
    if (path.empty())
        return false;
    size_t start = 0;
    // The "<=" gives a trailing separator one more round: for "a/" the second round starts at 2,
    // the size, finds an empty part and refuses the path. With "<" it would be accepted.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        // An empty part covers "//x" (absolute after the first separator), "a//b" and a
        // trailing separator (a folder, not a file).
        if (part.empty() || part == "." || part == ".." || part.size() > kMaxNameBytes)
            return false;
        for (char c : part) {
            // Without the cast, bytes from 0x80 up, as in UTF-8 names, would be negative where
            // char is signed and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == ':')
                return false;
        }
        start = end + 1;
    }
    return true;
}

std::string ToBackslashes(std::string_view rel) {
    std::string out(rel);
    for (char& c : out) {
        if (c == '/')
            c = '\\';
    }
    return out;
}

std::string DriveRootForm(std::string_view root) {
    // On Windows "E:a.bin" means a file in the drive's current folder, so a bare drive needs the
    // separator.
    if (root.size() == 2 && root[1] == ':')
        return std::string(root) + "\\";
    return std::string(root);
}

std::string JoinUnderRoot(std::string_view root, std::string_view relative) {
    // The list's own rule: a path from the server or the medium never leaves the root.
    if (root.empty() || !IsSafeListPath(relative))
        return {};
    std::string out = DriveRootForm(root);
    // The root is not empty here, so back() is valid. "E:" and "/NAVI/a.bin" end up as
    // "E:\NAVI\a.bin".
    if (out.back() != '\\' && out.back() != '/')
        out += '\\';
    std::string rel = ToBackslashes(relative);
    if (rel[0] == '\\')
        rel.erase(0, 1);
    return out + rel;
}

std::string PlaceBelowRoot(std::string_view rel) {
    std::string out = ToBackslashes(rel);
    if (!out.empty() && out.front() == '\\')
        out.erase(0, 1);
    return out;
}

std::string ParentFolder(std::string_view path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return {};
    // The separator itself is dropped: "E:\a" gives "E:", and "\a" gives an empty text, just like
    // a path without a separator.
    return std::string(path.substr(0, slash));
}

} // namespace base
