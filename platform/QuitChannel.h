#pragma once
// The tray program's registered message: a per-user channel named after the message through which
// a newer copy (or a "close" start) tells every running copy to quit. Each listening copy owns one
// local socket in a private folder below PrivateRuntimeFolder(); only the same user can reach it,
// and a listener ignores peers of any other user. A folder in the way that is not private is not
// used, and never changed.
#include <string>
#include <string_view>

namespace platform {

class QuitChannel {
  public:
    explicit QuitChannel(std::string_view name); // "MirevoQRNB"
    ~QuitChannel();                              // stops listening and removes this copy's socket
    QuitChannel(const QuitChannel&) = delete;
    QuitChannel& operator=(const QuitChannel&) = delete;

    // Sends the message (first, second) to every other listening copy; returns how many received
    // it. Sockets of copies that are gone are removed on the way.
    int Broadcast(int first, int second);
    // Starts listening; false when the private folder or the socket could not be made.
    bool Listen();
    // Non-blocking: takes the messages that arrived since the last call and returns true when one
    // of them had the first parameter 1 (the quit request).
    bool QuitRequested();

    // The folder holding the sockets, host form (for tests and diagnostics); empty when there is
    // no private runtime folder.
    const std::string& Folder() const { return m_folder; }

  private:
    bool EnsureFolder() const;
    bool ReadMessage(int fd, int* first, int* second) const;

    std::string m_folder;
    std::string m_socketPath;
    int m_listenFd = -1;
};

} // namespace platform
