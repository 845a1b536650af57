// flock on "<name>.lock" in the private runtime folder: held per open file, so two holders in one
// process exclude each other as two processes do.
#include "platform/RunLock.h"

#include "platform/Paths.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

RunLock::~RunLock() {
    Release();
}

RunLock::RunLock(RunLock&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

namespace {

std::string FileName(std::string_view name) {
    std::string file;
    for (const char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return file + ".lock";
}

// The shared lock file, opened by whoever comes: made readable and writable for all by its first
// user. An existing one is opened without O_CREAT, which a world-writable sticky folder refuses for
// another user's file where the system protects such files. A link or anything but a regular file
// in its place is refused.
int OpenSharedLockFile(const std::string& path) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = open(path.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT) {
            fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd >= 0)
                fchmod(fd, 0666); // whatever the umask: every user must open it
            else if (errno == EEXIST)
                continue; // made by another meanwhile
        }
        if (fd < 0)
            return -1;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return -1;
        }
        return fd;
    }
    return -1;
}

} // namespace

bool RunLock::TryAcquire(std::string_view name, LockScope scope) {
    Release();
    int fd = -1;
    if (scope == LockScope::kMachine) {
        fd = OpenSharedLockFile(SharedLockFolder() + "/MirevoQRNB-" + FileName(name));
        if (fd < 0)
            return false;
    } else {
        const std::string folder = PrivateRuntimeFolder();
        if (folder.empty())
            return true;
        fd = open((folder + "/" + FileName(name)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return true; // as without a private folder
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        return scope == LockScope::kUser && err != EWOULDBLOCK;
    }
    m_fd = fd;
    return true;
}

void RunLock::Release() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

} // namespace platform
