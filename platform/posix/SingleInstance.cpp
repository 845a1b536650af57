// One instance per user: the RunLock "<name>" in PrivateRuntimeFolder(); the first instance
// listens on "<name>.sock" beside it, and a later start connects, writes "raise" and waits for "ok".
#include "platform/SingleInstance.h"

#include "platform/Paths.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kPollMs = 100;
constexpr int kAnswerMs = 2000;

std::string SafeName(std::string_view name) {
    std::string out;
    for (const char c : name)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out.empty() ? std::string("instance") : out;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    path.copy(addr.sun_path, path.size());
    return true;
}

bool WaitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    char c = 0;
    while (line.size() < 64 && WaitReadable(fd, timeoutMs) && read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Only a process of the same user may ask us to come forward.
bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

int ConnectOnce(const sockaddr_un& addr) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    close(fd);
    return -1;
}

} // namespace

SingleInstance::SingleInstance(std::string_view name) {
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty())
        return;
    m_lockName = SafeName(name);
    m_socketPath = folder + "/" + m_lockName + ".sock";
}

SingleInstance::~SingleInstance() {
    m_stop.store(true);
    if (m_listener.joinable())
        m_listener.join();
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
    }
}

bool SingleInstance::Acquire() {
    // Without a private folder there is nothing to coordinate with: run rather than refuse.
    return m_lock.Held() || m_lockName.empty() || m_lock.TryAcquire(m_lockName);
}

bool SingleInstance::SignalFirst() {
    sockaddr_un addr;
    if (!MakeAddress(m_socketPath, addr))
        return false;
    // The first instance may hold the lock a moment before it listens.
    int fd = -1;
    for (int waited = 0; fd < 0 && waited <= kAnswerMs; waited += kPollMs) {
        fd = ConnectOnce(addr);
        if (fd < 0)
            usleep(kPollMs * 1000);
    }
    if (fd < 0)
        return false;
    const char request[] = "raise\n";
    const bool sent =
        send(fd, request, sizeof request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof request - 1);
    const bool answered = sent && ReadLine(fd, kAnswerMs) == "ok";
    close(fd);
    return answered;
}

void SingleInstance::Listen(std::function<void()> onRaise) {
    if (!m_lock.Held() || m_listenFd >= 0 || m_listener.joinable())
        return;
    sockaddr_un addr;
    if (!MakeAddress(m_socketPath, addr))
        return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    unlink(m_socketPath.c_str()); // a socket left by a crashed run; the lock says it is not live
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    chmod(m_socketPath.c_str(), 0600);
    m_listenFd = fd;
    m_listener = std::thread([this, onRaise = std::move(onRaise)] {
        while (!m_stop.load()) {
            if (!WaitReadable(m_listenFd, kPollMs))
                continue;
            const int conn = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                continue;
            if (PeerIsSameUser(conn) && ReadLine(conn, kAnswerMs) == "raise") {
                if (onRaise)
                    onRaise(); // before the answer: the caller may rely on it having run
                send(conn, "ok\n", 3, MSG_NOSIGNAL);
            }
            close(conn);
        }
    });
}

} // namespace platform
