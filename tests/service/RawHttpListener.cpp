/*
 * Runs a TCP listener on loopback with a thread of its own. The constructor binds and listens
 * before starting the thread, so Port() is valid and clients can connect as soon as it returns.
 * The thread serves one client at a time: it reads the head and the declared body, records them
 * under m_mutex for Requests(), then replies, stays silent or streams. Its waits for input last at
 * most 50 ms each, so that it can notice m_stop.
 */
#include "tests/service/RawHttpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testsupport {

RawHttpListener::RawHttpListener(std::string reply, Behaviour behaviour)
    : m_reply(std::move(reply)), m_behaviour(behaviour) {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below reads which one it chose.
    address.sin_port = 0;
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_socket, 8);
    socklen_t length = sizeof address;
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

RawHttpListener::~RawHttpListener() {
    // The thread must have ended before the socket is closed, because Serve() still polls it.
    m_stop = true;
    m_thread.join();
    close(m_socket);
}

std::vector<std::string> RawHttpListener::Requests() {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void RawHttpListener::Serve() {
    while (!m_stop) {
        pollfd p{m_socket, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int client = accept(m_socket, nullptr, nullptr);
        if (client < 0)
            continue;
        Handle(client);
        close(client);
    }
}

void RawHttpListener::Handle(int client) {
    std::string data;
    char buffer[4096];
    size_t headEnd = std::string::npos;
    size_t wanted = 0;
    while (!m_stop) {
        pollfd p{client, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
        if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
            size_t cl = data.find("Content-Length: ");
            // The size of the whole request: head, the 4 bytes of the blank line, and the declared
            // body. With headEnd 100 and a length of 20 it is 124. The 16 skips "Content-Length:
            // ", which is matched in this exact case; without it the body counts as empty.
            wanted = headEnd + 4 +
                     (cl != std::string::npos && cl < headEnd ? std::atoi(data.c_str() + cl + 16) : 0);
        }
        if (headEnd != std::string::npos && data.size() >= wanted)
            break;
    }
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the reply is sent, so a client that has its answer finds its request in
        // Requests().
        m_requests.push_back(data);
    }
    if (m_behaviour == Behaviour::kSilent) {
        // Holds the connection open without answering until the client closes it or the listener
        // stops; further bytes are read and dropped.
        while (!m_stop) {
            pollfd p{client, POLLIN, 0};
            if (poll(&p, 1, 50) > 0 && recv(client, buffer, sizeof buffer, 0) <= 0)
                return;
        }
        return;
    }
    // MSG_NOSIGNAL turns a client that has gone into a failed send instead of a SIGPIPE that would
    // end the test process.
    send(client, m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
    if (m_behaviour == Behaviour::kEndless) {
        std::string chunk(65536, 'x');
        while (!m_stop && send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
        }
    }
}

} // namespace testsupport
