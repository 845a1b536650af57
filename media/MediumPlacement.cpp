#include "media/MediumPlacement.h"

#include <vector>

namespace media {

Placement PlaceBelow(const platform::Folder& root, std::string_view relativePath) {
    Placement place;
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
    if (parts.empty()) {
        place.error = platform::kInvalidName;
        return place;
    }
    place.name = parts.back();
    parts.pop_back();
    const platform::Folder* at = &root;
    for (const std::string& part : parts) {
        platform::Folder next;
        place.error = at->MakeChild(part, next);
        if (place.error != platform::kOk)
            return place;
        place.folder = std::move(next);
        at = &place.folder;
    }
    if (parts.empty())
        place.error = root.Duplicate(place.folder);
    return place;
}

} // namespace media
