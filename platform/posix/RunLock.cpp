// flock on "<name>.lock" in the private runtime folder: held per open file, so two holders in one
// process exclude each other as two processes do.
#include "platform/RunLock.h"

#include "platform/Paths.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

bool RunLock::TryAcquire(std::string_view name) {
    Release();
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return true;
    std::string file;
    for (const char c : name)
        file += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    const std::string path = folder + "/" + file + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // as without a private folder
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        return err != EWOULDBLOCK;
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
