#pragma once
// Access tokens issued by the session call; every later call but the downloads and pictures must
// carry a live one.
#include <mutex>
#include <set>
#include <string>

namespace updateserver {

class SessionRegistry {
  public:
    std::string Create(); // a new random token (32 hexadecimal digits)
    bool IsValid(const std::string& token) const;
    void Remove(const std::string& token);

  private:
    mutable std::mutex m_mutex;
    std::set<std::string> m_tokens;
};

} // namespace updateserver
