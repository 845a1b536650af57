#pragma once
// The reference update service: every call under "/update/v1/", the file downloads with byte
// ranges, the pictures, the session tokens, the journal and the fault injection of ServerOptions.
// Runs in the caller's process (tests) or as the update-server program.
#include "tools/update-server/ServerOptions.h"

#include <memory>
#include <string>

namespace updateserver {

class UpdateServer {
  public:
    UpdateServer();
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    // Loads the content, binds and starts answering on a thread of its own. False with a message.
    bool Start(const ServerOptions& options, std::string& error);
    int Port() const;
    // Blocks until Stop() (the program's main thread waits here).
    void Wait();
    void Stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace updateserver
