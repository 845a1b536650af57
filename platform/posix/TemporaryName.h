#pragma once
// The name a whole file is written under before it takes its own: "<name>.tmp-<pid>-<n>", the name
// cut at a character boundary so that the whole stays within the 255 bytes a file system allows
// (a listed name of 250 bytes must still be writable). RemoveStaleTemporaries knows such names by
// their tail.
#include "platform/Text.h"

#include <atomic>
#include <string>
#include <string_view>
#include <unistd.h>

namespace platform::detail {

inline std::string TemporaryName(std::string_view finalName) {
    static std::atomic<unsigned> counter{0};
    constexpr size_t kMaxNameBytes = 255;
    const std::string tail = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return CutAtCharBoundary(finalName, kMaxNameBytes - tail.size()) + tail;
}

} // namespace platform::detail
