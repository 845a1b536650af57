// Mount arrival and removal: diffs of the mount table, and the kernel's change signal on it.
#include "platform/MountWatch.h"

#include "MountInfo.h"
#include "VolumeTable.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    if (in)
        s << in.rdbuf();
    return s.str();
}

} // namespace

std::vector<std::string> MountPointsOf(const std::string& mountInfoText) {
    std::vector<std::string> out;
    for (detail::MountEntry& e : detail::ParseMountInfo(mountInfoText))
        out.push_back(std::move(e.mountPoint));
    return out;
}

std::vector<std::string> AddedMounts(const std::vector<std::string>& before,
                                     const std::vector<std::string>& now) {
    const std::set<std::string> old(before.begin(), before.end());
    std::vector<std::string> added;
    std::set<std::string> reported;
    for (const std::string& m : now) {
        if (!old.count(m) && reported.insert(m).second)
            added.push_back(m);
    }
    return added;
}

MountWatch::MountWatch(std::string mountInfoPath) : m_path(std::move(mountInfoPath)) {}

// The first look only learns the table: what was mounted before the watch began is not news.
MountChanges MountWatch::Poll() {
    std::vector<std::string> now = MountPointsOf(ReadAll(m_path));
    for (std::string& folder : detail::VolumeTable::Instance().DeclaredFolders())
        now.push_back(std::move(folder));
    MountChanges changes;
    if (m_primed) {
        changes.added = AddedMounts(m_last, now);
        changes.removed = AddedMounts(now, m_last);
    }
    m_last = std::move(now);
    m_primed = true;
    return changes;
}

// A fresh descriptor reports only the changes after it was opened; Poll catches anything that
// happened between two waits.
bool MountWatch::Wait(int timeoutMs) {
    const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    pollfd p{fd, POLLPRI, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    close(fd);
    return r > 0 && (p.revents & (POLLPRI | POLLERR));
}

} // namespace platform
