#pragma once
// A server session for the span of one command: opened on creation, closed on destruction.
#include <string>

namespace cli {

class CliSession {
  public:
    CliSession();
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    const std::string& Token() const { return m_token; }

  private:
    std::string m_token;
};

// Closes a session at a command's end: also after Ctrl-C (the server keeps no session we left
// open), but waiting no longer than a few seconds.
void CloseSession(const std::string& token);

} // namespace cli
