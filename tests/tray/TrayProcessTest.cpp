// The tray program as a real process: a newer copy makes the older one quit, a "close" start only
// tells running copies to quit, and without a display the program keeps running without an icon.
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kTrayProgram = std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB_TrayApp";
// Only a bound against hanging the suite; nothing here measures speed.
constexpr auto kPatience = 20s;

class TrayProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", m_runtime.Str().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", m_runtime.Str().c_str(), 1);
        // No desktop session: the program must run its drive watch without an icon.
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the desktop libraries keep their caches
    }
    void TearDown() override {
        for (pid_t pid : m_running) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }

    pid_t Start(const std::vector<std::string>& args, const std::string& logName) {
        std::vector<std::string> argv = {kTrayProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> raw;
        for (std::string& a : argv)
            raw.push_back(a.data());
        raw.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (m_runtime.Path() / logName).string();
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        const int rc = posix_spawn(&pid, kTrayProgram.c_str(), &actions, nullptr, raw.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        m_running.push_back(pid);
        return pid;
    }

    // The exit code, or -1 when it did not end in time (it is then still in m_running).
    int WaitForExit(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                std::erase(m_running, pid);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    bool StillRunning(pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) == 0;
    }

    fs::path SocketOf(pid_t pid) const { return m_runtime.Path() / "MirevoQRNB.msg" / std::to_string(pid); }

    bool WaitForListening(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (fs::exists(SocketOf(pid)))
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    std::string Log(const std::string& name) const {
        std::ifstream in(m_runtime.Path() / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    traytest::TempFolder m_runtime;
    std::vector<pid_t> m_running;
};

TEST_F(TrayProcessTest, ANewerCopyMakesTheOlderOneQuit) {
    const pid_t older = Start({}, "older.log");
    ASSERT_TRUE(WaitForListening(older));
    EXPECT_NE(Log("older.log").find("no icon"), std::string::npos) << Log("older.log");

    const pid_t newer = Start({}, "newer.log");
    EXPECT_EQ(WaitForExit(older), 0);
    ASSERT_TRUE(WaitForListening(newer));
    EXPECT_TRUE(StillRunning(newer));
    EXPECT_FALSE(fs::exists(SocketOf(older)));
}

TEST_F(TrayProcessTest, ACloseStartEndsEveryRunningCopyAndItself) {
    const pid_t running = Start({}, "running.log");
    ASSERT_TRUE(WaitForListening(running));

    const pid_t closer = Start({"-x", "close"}, "closer.log");
    EXPECT_EQ(WaitForExit(closer), 0);
    EXPECT_EQ(WaitForExit(running), 0);
    EXPECT_FALSE(fs::exists(SocketOf(closer)));  // it never listened
}

TEST_F(TrayProcessTest, ACloseStartWithNoCopyRunningJustEnds) {
    EXPECT_EQ(WaitForExit(Start({"close"}, "alone.log")), 0);
    EXPECT_EQ(Log("alone.log"), "");
}

TEST_F(TrayProcessTest, ASocketLeftByACrashedCopyIsCleanedUp) {
    const pid_t crashed = Start({}, "crashed.log");
    ASSERT_TRUE(WaitForListening(crashed));
    ::kill(crashed, SIGKILL);
    EXPECT_EQ(WaitForExit(crashed), 128 + SIGKILL);
    ASSERT_TRUE(fs::exists(SocketOf(crashed)));

    const pid_t next = Start({}, "next.log");
    ASSERT_TRUE(WaitForListening(next));
    EXPECT_FALSE(fs::exists(SocketOf(crashed)));
}

TEST_F(TrayProcessTest, ATerminationSignalEndsTheProgramCleanly) {
    const pid_t pid = Start({}, "signal.log");
    ASSERT_TRUE(WaitForListening(pid));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 0);
    EXPECT_FALSE(fs::exists(SocketOf(pid)));
}

}  // namespace
