#pragma once
// Driving the updater as a process in a real window under Xvfb: its own copy of the program folder,
// child processes that never outlive the test, the reference server, clicks with xdotool and the
// debug log to wait on.
#include "tests/app/TestFolders.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace programdriver {

inline const std::string kTools = MIREVO_TOOLS_DIR;

// The program folder laid out again in the test's own folder, where the program writes its
// downloads and its debug log (beside itself): the build's folder stays as it was built.
inline std::string CopyProgramFolder(const TestFolders& folders) {
    namespace fs = std::filesystem;
    const std::string copy = folders.root + "/program";
    fs::create_directories(copy);
    for (const fs::directory_entry& e : fs::directory_iterator(MIREVO_PROGRAM_DIR)) {
        const std::string name = e.path().filename().string();
        if (name != "Download" && name != "__DEBUG__.txt")
            fs::copy(e.path(), copy + "/" + name, fs::copy_options::recursive);
    }
    return copy;
}

// A child process that is killed when the test leaves, whatever happened.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits for the end; -1 when still running after the time-out.
    int Wait(int timeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

inline void Start(Child& child, const std::vector<std::string>& argv, const std::string& errFile) {
    child.pid = fork();
    if (child.pid == 0) {
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

inline bool WaitForText(const std::string& file, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (ReadFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

inline int Sh(const std::string& command) {
    return system(command.c_str());
}

// A left click at a point of the updater's window.
inline void ClickAt(int x, int y) {
    Sh("xdotool search --name 'Mirevo QRNB' windowactivate --sync >/dev/null 2>&1; "
       "xdotool mousemove --window $(xdotool search --name 'Mirevo QRNB' | head -1) " +
       std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.1 mouseup 1");
}

// A virtual screen for the program's window; false when it did not come up.
inline bool StartDisplay(Child& xvfb, const TestFolders& folders, int offset) {
    const std::string display = ":" + std::to_string(90 + offset + getpid() % 500);
    Start(xvfb, {"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
          folders.root + "/xvfb.log");
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    return Sh("for i in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && exit 0; sleep 0.1; "
              "done; exit 1") == 0;
}

// The updater's settings: the server at host:port over plain HTTP.
inline void UseServer(const TestFolders& folders, const std::string& port) {
    std::filesystem::create_directories(folders.config + "/MirevoQRNB");
    WriteFile(folders.config + "/MirevoQRNB/Software_MirevoQRNB_Updater_reserved.ini",
              "[Software\\\\MirevoQRNB\\\\Updater\\\\reserved\\\\]\nUPDATE_SERVER_URL=127.0.0.1:" + port +
                  "\nSSL=0\n");
}

// The reference server on the content folder, with these fault options; the updater's settings
// name it. False when it did not come up.
inline bool StartServer(Child& server, const TestFolders& folders, const std::vector<std::string>& faults) {
    std::vector<std::string> argv = {kTools + "/update-server", "--content", folders.root + "/content",
                                     "--port-file", folders.root + "/port"};
    argv.insert(argv.end(), faults.begin(), faults.end());
    Start(server, argv, folders.root + "/server.log");
    for (int i = 0; i < 100 && ReadFile(folders.root + "/port").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string port = ReadFile(folders.root + "/port");
    if (port.empty())
        return false;
    UseServer(folders, port.substr(0, port.find_first_not_of("0123456789")));
    return true;
}

// The run most window tests start from: the reference server on the sample catalogue (with these
// faults), a blank card on E: (no records: the start screen stays and asks nothing), and the
// program folder laid out again; returns that folder. Empty when the server did not come up.
inline std::string StageDemoRun(Child& server, const TestFolders& folders,
                                const std::vector<std::string>& faults) {
    if (Sh(kTools + "/make-demo-content " + folders.root + "/content >/dev/null") != 0 ||
        !StartServer(server, folders, faults))
        return {};
    std::filesystem::create_directories(folders.root + "/card");
    WriteFile(folders.root + "/volumes", "E: " + folders.root + "/card removable NAVI 1G\n");
    setenv("MIREVO_VOLUMES", (folders.root + "/volumes").c_str(), 1);
    return CopyProgramFolder(folders);
}

} // namespace programdriver
