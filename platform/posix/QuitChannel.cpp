// The quit channel over local stream sockets: one socket per listening copy, named by its process
// id, in a private folder (0700, owned by the user) below our own runtime folder. A message is two
// 32-bit integers, the parameters of the registered message.
#include "platform/QuitChannel.h"

#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

constexpr int kReadTimeoutMs = 100; // a peer that connects but never writes cannot stall the loop

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    // A path as long as the field is refused too, because the terminator needs a byte. Cutting it
    // would name another socket.
    if (path.size() >= sizeof(addr->sun_path))
        return false;
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Filters the folder scan in Broadcast(): "1234" passes, while ".", ".." and "1234.tmp" do not.
bool IsProcessIdName(const char* name) {
    if (*name == '\0')
        return false;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// Sends one message; false when nobody listens there.
bool SendTo(const std::string& path, int first, int second, bool* stale) {
    *stale = false;
    sockaddr_un addr{};
    if (!MakeAddress(path, &addr))
        return false;
    // Non-blocking, so a peer whose backlog is full makes connect() fail at once instead of
    // holding up the sender. That error does not count as stale, so the socket of a live peer is
    // kept.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        const int32_t message[2] = {first, second};
        // MSG_NOSIGNAL turns a peer that has just closed into an error instead of a SIGPIPE.
        // Success means the kernel took all 8 bytes, not that the peer has read them.
        sent = ::send(fd, message, sizeof(message), MSG_NOSIGNAL | MSG_DONTWAIT) ==
               static_cast<ssize_t>(sizeof(message));
    } else {
        *stale = errno == ECONNREFUSED || errno == ENOENT;
    }
    ::close(fd);
    return sent;
}

} // namespace

QuitChannel::QuitChannel(std::string_view name) : m_folder(PrivateRuntimeFolder()) {
    if (!m_folder.empty())
        m_folder += "/" + std::string(name) + ".msg";
}

QuitChannel::~QuitChannel() {
    // Only a successful Listen() sets the descriptor, so a copy that merely broadcasts removes no
    // socket.
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        ::unlink(m_socketPath.c_str());
    }
}

// Checked again at each use, since the folder may have vanished or changed its mode since
// construction.
bool QuitChannel::EnsureFolder() const {
    return !m_folder.empty() && EnsurePrivateFolder(m_folder);
}

// Returns how many peers took the message. Sockets whose owner is gone are removed on the way.
int QuitChannel::Broadcast(int first, int second) {
    if (!EnsureFolder())
        return 0;
    DIR* dir = ::opendir(m_folder.c_str());
    if (dir == nullptr)
        return 0;
    const std::string self = std::to_string(::getpid());
    int told = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // Our own socket is skipped, or a listening copy would ask itself to quit.
        if (!IsProcessIdName(entry->d_name) || self == entry->d_name)
            continue;
        const std::string path = m_folder + "/" + entry->d_name;
        bool stale = false;
        if (SendTo(path, first, second, &stale))
            ++told;
        else if (stale)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
    return told;
}

// Calling it again while listening changes nothing. The members are set only after bind() and
// listen() succeed, so a failed call can be repeated.
bool QuitChannel::Listen() {
    if (m_listenFd >= 0)
        return true;
    if (!EnsureFolder())
        return false;
    const std::string path = m_folder + "/" + std::to_string(::getpid());
    sockaddr_un addr{};
    if (!MakeAddress(path, &addr))
        return false;
    // SOCK_NONBLOCK here is what lets QuitRequested() empty the queue and return.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    ::unlink(path.c_str()); // left by an earlier process that had this id
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    m_socketPath = path;
    return true;
}

bool QuitChannel::ReadMessage(int fd, int* first, int* second) const {
    ucred peer{};
    socklen_t peerLength = sizeof(peer);
    // The kernel supplies the peer's user id, so the message itself need not carry one.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &peerLength) != 0 || peer.uid != ::geteuid())
        return false;
    // 100 * 1000 is 100000 microseconds; this field must stay below one second. The limit applies
    // to each recv(), not to the whole message.
    timeval timeout{0, kReadTimeoutMs * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    int32_t message[2] = {0, 0};
    size_t got = 0;
    while (got < sizeof(message)) {
        // A stream may deliver the 8 bytes in pieces: after 3, the next call asks for 5 at offset
        // 3.
        ssize_t n = ::recv(fd, reinterpret_cast<char*>(message) + got, sizeof(message) - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // Covers an early close (0) and a timeout (-1); the outputs stay untouched.
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    *first = message[0];
    *second = message[1];
    return true;
}

// Meant to be called repeatedly: it returns at once when nobody has connected. All waiting
// connections are drained even after a request is found, and only a first value of 1 counts.
bool QuitChannel::QuitRequested() {
    if (m_listenFd < 0)
        return false;
    bool quit = false;
    for (;;) {
        // Linux does not pass the listener's non-blocking mode on to accepted sockets, so the
        // receive timeout takes effect.
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            break; // EAGAIN: nothing more waiting
        }
        int first = 0;
        int second = 0;
        if (ReadMessage(fd, &first, &second) && first == 1)
            quit = true;
        ::close(fd);
    }
    return quit;
}

} // namespace platform
