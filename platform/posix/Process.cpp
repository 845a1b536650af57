// Running programs with posix_spawn; documents open through xdg-open.
#include "platform/Process.h"

#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; Spawn() hands it on so that the child gets our
// environment.
extern char** environ;

namespace platform {

namespace {

// Ties the attribute's init and destroy to a scope. Copying is off because two owners would
// destroy it twice.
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

// Limit on the output RunAndWait() stores, not on what it reads.
constexpr size_t kOutputKept = 64 * 1024;

// The argument vector is passed as it stands: no shell ever sees it. outputFd, when given, becomes
// the child's standard output and error.
pid_t Spawn(const std::vector<std::string>& argv, bool newSession, int outputFd = -1) {
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args;
    // These pointers borrow from argv, which outlives the spawn call.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    SpawnAttributes attr(newSession);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 1 and 2 lack the close-on-exec flag, so they survive in the child while
    // the pipe's own descriptors close.
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outputFd, 2);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, attr.Get(), args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Exit code 3 gives 3; death by a signal gives -1, the same as a failed start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

int RunAndWait(const std::vector<std::string>& argv) {
    const pid_t pid = Spawn(argv, false);
    if (pid < 0)
        return -1;
    return WaitForExit(pid);
}

int RunAndWait(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = Spawn(argv, false, fds[1]);
    // Our write end must go before the loop, or read() would wait for an end of file that can't
    // come. After a failed spawn this also ends the loop at once.
    close(fds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // With 65000 bytes stored and 4096 read, 65536 - 65000 = 536 are appended; once full, 0.
        // Reading goes on regardless, since a full pipe would block the child.
        output.append(buffer,
                      std::min(static_cast<size_t>(n), kOutputKept - std::min(kOutputKept, output.size())));
    }
    close(fds[0]);
    // Waiting comes after the reading: a child stuck on a full pipe would not exit.
    return pid < 0 ? -1 : WaitForExit(pid);
}

// True says only that the program started; its exit code is dropped.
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
    // "-a.txt" becomes "./-a.txt", the same file.
    if (!target.empty() && target[0] == '-')
        target = "./" + target; // never read as an option
    return StartDetached({"xdg-open", target});
}

} // namespace platform
