#pragma once
// The name a whole file is written under before it takes its own: "<name>.tmp-<pid>-<n>", the name
// cut at a character boundary so that the whole stays within the 255 bytes a file system allows
// (a listed name of 250 bytes must still be writable). RemoveStaleTemporaries knows such names by
// their tail.
#include "platform/Text.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>

namespace platform::detail {

// The writer's process id of such a temporary name; 0 for any other name.
inline pid_t TemporaryOwner(std::string_view name) {
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 18 &&
               text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos || mark == 0)
        return 0;
    const std::string_view tail = name.substr(mark + 5);
    const size_t dash = tail.find('-');
    if (dash == std::string_view::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1)))
        return 0;
    const long long pid = std::stoll(std::string(tail.substr(0, dash)));
    return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

// A temporary name whose writer is gone: what a killed run left.
inline bool IsStaleTemporary(std::string_view name) {
    const pid_t owner = TemporaryOwner(name);
    return owner != 0 && owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH;
}

inline std::string TemporaryName(std::string_view finalName) {
    static std::atomic<unsigned> counter{0};
    constexpr size_t kMaxNameBytes = 255;
    const std::string tail = ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    return CutAtCharBoundary(finalName, kMaxNameBytes - tail.size()) + tail;
}

} // namespace platform::detail
