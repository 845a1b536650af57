/*
 * Splits a listed path into folders and a file name, then walks the folders down from an open
 * root, making the missing ones. PlaceBelow does the walk anew for one file; Placer remembers the
 * folders it reached and hands out duplicates of them. Failures travel in Placement::error, which
 * must be checked before the folder is used.
 */
#include "media/MediumPlacement.h"

#include <vector>

namespace media {

namespace {

// A few dozen open folders cover an update's layout; past that the oldest are let go together.
constexpr size_t kMaxEnteredFolders = 64;

// "\\NAVI\\ZQ\\a.dat" gives NAVI, ZQ and a.dat. Empty parts are dropped, so leading, doubled and
// trailing separators make no difference.
std::vector<std::string> PathParts(std::string_view relativePath) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relativePath.size()) {
        const size_t end = relativePath.find_first_of("\\/", start);
        const std::string_view part =
            relativePath.substr(start, end == std::string_view::npos ? end : end - start);
        if (!part.empty())
            parts.emplace_back(part);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}

// Walks `folders` down from `root`, making what is missing.
platform::Error Enter(const platform::Folder& root, const std::vector<std::string>& folders,
                      platform::Folder& out) {
    // A file directly in the root: the caller gets a handle of its own, as it does for any other
    // folder.
    if (folders.empty())
        return root.Duplicate(out);
    const platform::Folder* at = &root;
    for (const std::string& part : folders) {
        platform::Folder next;
        // From the second part on, `at` points to `out`, so the child is opened into `next` before
        // `out` is overwritten. On an error `out` keeps the last folder reached.
        if (const platform::Error e = at->MakeChild(part, next); e != platform::kOk)
            return e;
        out = std::move(next);
        at = &out;
    }
    return platform::kOk;
}

} // namespace

Placement PlaceBelow(const platform::Folder& root, std::string_view relativePath) {
    Placement place;
    std::vector<std::string> parts = PathParts(relativePath);
    if (parts.empty()) {
        place.error = platform::kInvalidName;
        return place;
    }
    place.name = std::move(parts.back());
    parts.pop_back();
    place.error = Enter(root, parts, place.folder);
    return place;
}

Placement Placer::Place(std::string_view relativePath) {
    Placement place;
    std::vector<std::string> parts = PathParts(relativePath);
    if (parts.empty()) {
        place.error = platform::kInvalidName;
        return place;
    }
    place.name = std::move(parts.back());
    parts.pop_back();
    // The key for "\\NAVI\\ZQ\\a.dat" is "NAVI/ZQ/", the same for either separator. Letter case is
    // kept, so another spelling gets an entry of its own.
    std::string key;
    for (const std::string& part : parts)
        key.append(part).push_back('/');
    if (const auto held = m_entered.find(key); held != m_entered.end()) {
        place.error = held->second.Duplicate(place.folder);
        return place;
    }
    place.error = Enter(m_root, parts, place.folder);
    if (place.error != platform::kOk)
        return place;
    // With 64 folders held, the whole map is emptied before the next one goes in. Placements
    // already handed out have their own folder objects.
    if (m_entered.size() >= kMaxEnteredFolders)
        m_entered.clear();
    platform::Folder kept;
    // A failed duplicate does not fail the placement: the folder is just not remembered, and the
    // next file walks to it again.
    if (place.folder.Duplicate(kept) == platform::kOk)
        m_entered.emplace(std::move(key), std::move(kept));
    return place;
}

} // namespace media
