/*
 * Lets the user choose a folder by running a desktop dialog program as a child process and reading
 * the path it prints. PickFolder needs a display variable in the environment, then takes zenity if
 * PATH has it, else kdialog. The exit code and the captured output together decide the result, and
 * chosen is written only when a folder was picked.
 */
#include "platform/FolderPicker.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

bool OnPath(const char* program) {
    const char* path = getenv("PATH");
    if (!path)
        return false;
    std::string list = path;
    size_t start = 0;
    // The comparison includes the end so that the last entry is tried too; start then becomes size
    // + 1 and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        std::string candidate = list.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Runs argv with its standard output captured; the arguments never pass through a shell.
int RunCapture(const std::vector<std::string>& argv, std::string& out) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit skips the parent's exit handlers and buffered output, which fork copied.
        // PickFolder reads 127 as a dialog that could not be started.
        _exit(127);
    }
    // While the parent held a write end, the read below would never see the end of the output.
    close(fds[1]);
    std::array<char, 4096> buffer;
    ssize_t n;
    while ((n = read(fds[0], buffer.data(), buffer.size())) > 0)
        out.append(buffer.data(), static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the output is drained, since a child blocked on a full pipe would not
    // exit.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

PickResult PickFolder(std::string_view title, std::string_view initial, std::string& chosen) {
    if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY"))
        return PickResult::Unavailable;
    std::vector<std::string> argv;
    std::string start = std::string(initial);
    // With the slash, the dialog opens inside the folder rather than beside it.
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (OnPath("zenity")) {
        argv = {"zenity", "--file-selection", "--directory", "--title=" + std::string(title),
                "--filename=" + start};
    } else if (OnPath("kdialog")) {
        argv = {"kdialog", "--title", std::string(title), "--getexistingdirectory", start};
    } else {
        return PickResult::Unavailable;
    }
    std::string out;
    int code = RunCapture(argv, out);
    if (code == 127 || code < 0)
        return PickResult::Unavailable;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    if (code != 0 || out.empty())
        return PickResult::Cancelled;
    chosen = out;
    return PickResult::Chosen;
}

} // namespace platform
