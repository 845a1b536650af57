#pragma once
// A one-connection-at-a-time HTTP listener on 127.0.0.1 that records the exact bytes of each
// request and answers with a canned reply. The tests use it to see what goes on the wire, and to
// play servers that misbehave (silent, endless body). Test code only: it talks to the socket API
// directly because no program code needs a listening socket.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class RawHttpListener {
  public:
    enum class Behaviour { kReply, kSilent, kEndless };

    explicit RawHttpListener(std::string reply, Behaviour behaviour = Behaviour::kReply);
    ~RawHttpListener();

    int Port() const { return m_port; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The bytes of the requests received so far (head and declared body).
    std::vector<std::string> Requests();

  private:
    void Serve();
    void Handle(int client);

    std::string m_reply;
    Behaviour m_behaviour;
    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

} // namespace testsupport
