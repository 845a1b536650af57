#pragma once
// Child processes for a test: start with extra environment and a log file for standard
// error, wait with a bound (only against hanging the suite), stop the ones still running.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

class ChildProcesses {
  public:
    static constexpr std::chrono::seconds kPatience{20};

    ~ChildProcesses() {
        for (pid_t pid : m_running) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

    // Starts argv[0] (a path) with the current environment plus `env` (an empty value unsets);
    // standard error is appended to `logPath`; extraFd, when given, becomes the child's
    // descriptor 3. -1 on failure.
    pid_t Start(std::vector<std::string> argv, const std::string& logPath,
                const std::map<std::string, std::string>& env = {}, int extraFd = -1) {
        std::vector<std::string> envText;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (env.count(entry.substr(0, entry.find('='))) == 0)
                envText.push_back(entry);
        }
        for (const auto& [name, value] : env)
            if (!value.empty())
                envText.push_back(name + "=" + value);
        std::vector<char*> rawArgv = Raw(argv);
        std::vector<char*> rawEnv = Raw(envText);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        // A copy above 3 first: dup2 onto the same number would keep its close-on-exec flag.
        const int extraCopy = extraFd >= 0 ? ::fcntl(extraFd, F_DUPFD_CLOEXEC, 10) : -1;
        if (extraCopy >= 0)
            posix_spawn_file_actions_adddup2(&actions, extraCopy, 3);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, rawArgv.data(), rawEnv.data());
        posix_spawn_file_actions_destroy(&actions);
        if (extraCopy >= 0)
            ::close(extraCopy);
        if (rc != 0)
            return -1;
        m_running.push_back(pid);
        return pid;
    }

    // The exit code (128 + signal when killed), or -1 when it did not end in time.
    int WaitForExit(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_running, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    static bool StillRunning(pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    }

    // Polls `ready` until it holds, within the patience bound.
    template <typename Ready> static bool WaitUntil(Ready ready) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ready();
    }

  private:
    static std::vector<char*> Raw(std::vector<std::string>& texts) {
        std::vector<char*> raw;
        for (std::string& t : texts)
            raw.push_back(t.data());
        raw.push_back(nullptr);
        return raw;
    }

    std::vector<pid_t> m_running;
};

} // namespace testsupport
