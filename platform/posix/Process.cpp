// Running programs with posix_spawn; documents open through xdg-open.
#include "platform/Process.h"

#include "platform/Paths.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

class SpawnAttributes {
  public:
    explicit SpawnAttributes(bool newSession) {
        posix_spawnattr_init(&m_attr);
        if (newSession)
            posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attr); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;
    const posix_spawnattr_t* Get() const { return &m_attr; }

  private:
    posix_spawnattr_t m_attr;
};

// The argument vector is passed as it stands: no shell ever sees it.
pid_t Spawn(const std::vector<std::string>& argv, bool newSession) {
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    SpawnAttributes attr(newSession);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, attr.Get(), args.data(), environ) != 0)
        return -1;
    return pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv, false);
    if (pid < 0)
        return -1;
    return WaitForExit(pid);
}

bool StartDetached(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv, true);
    if (pid < 0)
        return false;
    // Someone has to collect the exit status, or the child stays a zombie for our whole run.
    std::thread([pid] { WaitForExit(pid); }).detach();
    return true;
}

bool OpenWithDesktop(const std::string& path) {
    if (path.empty())
        return false;
    const bool isUrl = path.find("://") != std::string::npos;
    std::string target = isUrl ? path : ToNativePath(path);
    if (!target.empty() && target[0] == '-')
        target = "./" + target; // never read as an option
    return StartDetached({"xdg-open", target});
}

} // namespace platform
