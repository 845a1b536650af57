#pragma once
// Which processes keep a folder busy: an open file or the working folder below it. Only the
// processes whose /proc entries this user may read are seen (the user's own, or all as root).
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform::detail {

struct FileHolder {
    pid_t pid = 0;
    std::string name; // the process's command name
};

// In process-id order; procRoot is "/proc" but for tests.
std::vector<FileHolder> HoldersBelow(const std::string& folder, const std::string& procRoot = "/proc");

// "sleep (PID 4242), bash (PID 17)"; at most `limit` named, then "and N more".
std::string DescribeHolders(const std::vector<FileHolder>& holders, size_t limit = 5);

} // namespace platform::detail
