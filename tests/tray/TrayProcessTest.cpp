// The tray program as a real process: a newer copy makes the older one quit, a "close" start only
// tells running copies to quit, and without a display the program keeps running without an icon.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

// Runs real copies of the tray program that share one temporary runtime folder and so can find
// each other. A listening copy has a socket file named after its process id, and the tests use
// that file as the sign that a copy is ready or has cleaned up. Exit codes and one log per copy
// show how each of them ended. A test must wait for a copy's socket before it starts the next copy
// or sends a signal, or the two would race.
const std::string kTrayProgram = std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB_TrayApp";

class TrayProcessTest : public ::testing::Test {
  protected:
    pid_t Start(const std::vector<std::string>& args, const std::string& logName) {
        std::vector<std::string> argv = {kTrayProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        // No desktop session: the program must run its drive watch without an icon.
        const pid_t pid = m_children.Start(argv, LogPath(logName),
                                           {{"XDG_RUNTIME_DIR", m_runtime.Str()},
                                            {"XDG_CONFIG_HOME", m_runtime.Str()},
                                            {"DISPLAY", ""},
                                            {"WAYLAND_DISPLAY", ""},
                                            {"DBUS_SESSION_BUS_ADDRESS", ""},
                                            {"MIREVO_VOLUMES", ""},
                                            {"ASAN_OPTIONS", "detect_leaks=0"}});
        // A fatal assertion cannot be used here, because it returns without a value and this
        // method returns the id.
        EXPECT_GT(pid, 0);
        return pid;
    }

    // In our private folder below the runtime folder.
    fs::path SocketOf(pid_t pid) const {
        // Process 4242, for example, has its socket at MirevoQRNB/MirevoQRNB.msg/4242 below the
        // runtime folder.
        return m_runtime.Path() / "MirevoQRNB" / "MirevoQRNB.msg" / std::to_string(pid);
    }
    bool WaitForListening(pid_t pid) {
        return testsupport::ChildProcesses::WaitUntil([&] { return fs::exists(SocketOf(pid)); });
    }
    std::string LogPath(const std::string& name) const { return (m_runtime.Path() / name).string(); }
    std::string Log(const std::string& name) const {
        std::ifstream in(LogPath(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    testsupport::TempFolder m_runtime;
    testsupport::ChildProcesses m_children; // declared last: stopped before the folder goes
};

TEST_F(TrayProcessTest, ANewerCopyMakesTheOlderOneQuit) {
    const pid_t older = Start({}, "older.log");
    ASSERT_TRUE(WaitForListening(older));

    const pid_t newer = Start({}, "newer.log");
    EXPECT_EQ(m_children.WaitForExit(older), 0);
    // Read after the exit, when the log is complete. The message shows that the older copy had
    // been running without an icon.
    EXPECT_NE(Log("older.log").find("no icon"), std::string::npos) << Log("older.log");
    ASSERT_TRUE(WaitForListening(newer));
    EXPECT_TRUE(testsupport::ChildProcesses::StillRunning(newer));
    EXPECT_FALSE(fs::exists(SocketOf(older)));
}

TEST_F(TrayProcessTest, ACloseStartEndsEveryRunningCopyAndItself) {
    const pid_t first = Start({}, "first.log");
    ASSERT_TRUE(WaitForListening(first));
    const pid_t second = Start({}, "second.log");
    // The second copy has already ended the first, so the close start below finds just the second
    // one running.
    EXPECT_EQ(m_children.WaitForExit(first), 0);
    ASSERT_TRUE(WaitForListening(second));

    // The word before "close" shows that the last argument decides.
    const pid_t closer = Start({"-x", "close"}, "closer.log");
    EXPECT_EQ(m_children.WaitForExit(closer), 0);
    EXPECT_EQ(m_children.WaitForExit(second), 0);
    EXPECT_FALSE(fs::exists(SocketOf(closer))); // it never listened
}

TEST_F(TrayProcessTest, ACloseStartWithNoCopyRunningJustEnds) {
    EXPECT_EQ(m_children.WaitForExit(Start({"close"}, "alone.log")), 0);
    // Not even the "no icon" message appears, so a close start ends before it gets that far.
    EXPECT_EQ(Log("alone.log"), "");
}

TEST_F(TrayProcessTest, ASocketLeftByACrashedCopyIsCleanedUp) {
    const pid_t crashed = Start({}, "crashed.log");
    ASSERT_TRUE(WaitForListening(crashed));
    ::kill(crashed, SIGKILL);
    // An end by signal is reported as 128 plus its number, here 128 + 9 = 137. SIGKILL cannot be
    // caught, so the program had no chance to remove its socket.
    EXPECT_EQ(m_children.WaitForExit(crashed), 128 + SIGKILL);
    // Confirms that a stale socket is really there, as otherwise the last check would prove
    // nothing.
    ASSERT_TRUE(fs::exists(SocketOf(crashed)));

    const pid_t next = Start({}, "next.log");
    ASSERT_TRUE(WaitForListening(next));
    // Checked as soon as the new copy listens, so the stale file has to be gone by then.
    EXPECT_FALSE(fs::exists(SocketOf(crashed)));
}

TEST_F(TrayProcessTest, ATerminationSignalEndsTheProgramCleanly) {
    const pid_t pid = Start({}, "signal.log");
    ASSERT_TRUE(WaitForListening(pid));
    ::kill(pid, SIGTERM);
    // Exit code 0 instead of 128 + 15 = 143 shows that the program handles the signal and ends by
    // itself, which also lets it remove its socket.
    EXPECT_EQ(m_children.WaitForExit(pid), 0);
    EXPECT_FALSE(fs::exists(SocketOf(pid)));
}

} // namespace
