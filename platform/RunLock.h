#pragma once
// A lock that one process of this user holds at a time, kept as a file in PrivateRuntimeFolder().
// The system lets go of it when its holder ends in any way (a killed run never leaves it stuck).
#include <string>
#include <string_view>

namespace platform {

class RunLock {
  public:
    RunLock() = default;
    ~RunLock();
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    // Takes the lock `name` (characters other than letters, digits, '-' and '_' become '_'). False
    // when another holder has it, in this process or another. Without a private runtime folder
    // there is nobody to coordinate with, and the lock counts as taken.
    bool TryAcquire(std::string_view name);
    void Release();
    bool Held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

} // namespace platform
