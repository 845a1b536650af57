#pragma once
// Reading the latest-version answer (NAVI_SVAPI_VERSION_NEW) into LatestVersionInfo.
#include "service/UpdateFacts.h"

#include <string>

namespace service {

constexpr size_t kVersionFieldBytes = 50; // firmware, map, app: cut to 49 bytes at a character boundary

// The update identifier is always replaced: the decimal text of an integer "id", the text of a
// string "id", else empty (also when the answer is not JSON). "firmware", "map" and "app" replace
// the previous values only when present as strings. Returns false when the answer is JSON but not
// an object, or a version member has another type than string: the answer is unusable, and
// nothing but the identifier has been changed.
bool ParseLatestVersion(const std::string& answer, LatestVersionInfo& info);

} // namespace service
