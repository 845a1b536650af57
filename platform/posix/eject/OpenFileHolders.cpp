/*
 * Finds the processes that keep a folder busy by reading a proc tree, and words the result for a
 * message. Each numeric entry is taken as a process, whose working folder and descriptor links are
 * resolved and compared with the folder. Folders and links that cannot be read yield empty results
 * instead of errors, so a process that ends during the scan does not stop it.
 */
#include "OpenFileHolders.h"

#include "platform/posix/FormatSteps.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace platform::detail {

namespace {

// readlink does not terminate the buffer, so the returned length sets the end of the text. Failure
// gives an empty string.
std::string LinkTarget(const std::string& link) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string target(buf, static_cast<size_t>(n));
    // A file removed while open still holds its place.
    const std::string deleted = " (deleted)";
    // "/media/card/a.txt (deleted)" becomes "/media/card/a.txt".
    if (target.size() > deleted.size() &&
        target.compare(target.size() - deleted.size(), deleted.size(), deleted) == 0)
        target.resize(target.size() - deleted.size());
    return target;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* d = readdir(dir)) {
        // This drops "." and ".." together with hidden names.
        if (d->d_name[0] != '.')
            names.emplace_back(d->d_name);
    }
    closedir(dir);
    return names;
}

// The empty test is needed because all_of is true for an empty range.
bool IsNumber(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The working folder costs a single link read, so it is tried before the descriptors; the first
// hit ends the search.
bool HoldsBelow(const std::string& process, const std::string& folder) {
    if (IsAtOrBelow(LinkTarget(process + "/cwd"), folder))
        return true;
    for (const std::string& fd : Entries(process + "/fd")) {
        if (IsAtOrBelow(LinkTarget(process + "/fd/" + fd), folder))
            return true;
    }
    return false;
}

std::string CommandName(const std::string& process) {
    std::ifstream in(process + "/comm");
    std::string name;
    std::getline(in, name);
    return name.empty() ? std::string("?") : name;
}

} // namespace

std::vector<FileHolder> HoldersBelow(const std::string& folder, const std::string& procRoot) {
    // The kernel's links show resolved paths, so the folder is made canonical before it is
    // compared with them.
    const std::string canonical = Canonical(folder);
    std::vector<FileHolder> holders;
    for (const std::string& entry : Entries(procRoot)) {
        if (!IsNumber(entry))
            continue;
        const std::string process = procRoot + "/" + entry;
        if (HoldsBelow(process, canonical))
            holders.push_back({static_cast<pid_t>(std::atol(entry.c_str())), CommandName(process)});
    }
    // Directory order is not guaranteed. Comparing numbers puts 9 before 10, which text order
    // would not.
    std::sort(holders.begin(), holders.end(),
              [](const FileHolder& a, const FileHolder& b) { return a.pid < b.pid; });
    return holders;
}

std::string DescribeHolders(const std::vector<FileHolder>& holders, size_t limit) {
    std::string text;
    for (size_t i = 0; i < holders.size() && i < limit; ++i)
        text += (i ? ", " : "") + holders[i].name + " (PID " + std::to_string(holders[i].pid) + ")";
    // With 7 holders and a limit of 5, five are named and " and 2 more" follows.
    if (holders.size() > limit)
        text += " and " + std::to_string(holders.size() - limit) + " more";
    return text;
}

} // namespace platform::detail
