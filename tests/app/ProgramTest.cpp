// The updater as a process: single instance, headless start and the exit through the question.
#include "TestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const std::string kProgram = std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB";

pid_t Start(const std::string& errFile) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits for the process to end; -1 when it is still running after the time-out.
int WaitExit(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

bool WaitForText(const std::string& file, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (ReadAll(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(Program, SecondStartEndsWithZeroAndExitGoesThroughTheQuestion) {
    TestFolders folders;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string firstErr = folders.root + "/first.err";
    pid_t first = Start(firstErr);
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitForText(std::string(MIREVO_PROGRAM_DIR) + "/__DEBUG__.txt", "VERSION IS : 23052401", 10000));
    // The window exists once the single-instance listener answers; give the start a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    pid_t second = Start(folders.root + "/second.err");
    EXPECT_EQ(WaitExit(second, 10000), 0);
    EXPECT_EQ(WaitExit(first, 100), -1) << "the first instance must keep running";

    // A close request asks the exit question; the headless box answers Yes.
    kill(first, SIGTERM);
    EXPECT_EQ(WaitExit(first, 10000), 0);
    EXPECT_NE(ReadAll(firstErr).find("미레보를 종료하시겠습니까?"), std::string::npos) << ReadAll(firstErr);
}

}  // namespace
