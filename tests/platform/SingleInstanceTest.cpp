// One instance per user: the lock refuses a second holder, and the second start reaches the first.
#include "platform/SingleInstance.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

TEST(SingleInstance, SecondInstanceRaisesTheFirst) {
    std::atomic<int> raised{0};
    {
        platform::SingleInstance first("MIREVOQRNB-test");
        ASSERT_TRUE(first.Acquire());
        first.Listen([&] { ++raised; });

        platform::SingleInstance second("MIREVOQRNB-test");
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.SignalFirst());
        EXPECT_TRUE(second.SignalFirst());
        EXPECT_EQ(raised.load(), 2);

        platform::SingleInstance other("OTHER-test"); // another name is another instance
        EXPECT_TRUE(other.Acquire());
    }
    platform::SingleInstance later("MIREVOQRNB-test");
    EXPECT_TRUE(later.Acquire()); // the first one ended: its lock is free again
}

TEST(SingleInstance, TheLockHoldsAgainstOtherProcesses) {
    const std::string lockFile = platform::PrivateRuntimeFolder() + "/PROCESS-test.lock";
    {
        platform::SingleInstance first("PROCESS-test");
        ASSERT_TRUE(first.Acquire());
        EXPECT_EQ(platform::RunAndWait({"flock", "-n", lockFile, "true"}), 1); // held: refused
    }
    EXPECT_EQ(platform::RunAndWait({"flock", "-n", lockFile, "true"}), 0);
}

// A runtime folder shared with others (1777) is left as it is; the lock and the socket live in a
// private folder of our own inside it, so one instance per user still holds.
TEST(SingleInstance, ASharedRuntimeFolderKeepsItsModeAndTheRuleHolds) {
    namespace fs = std::filesystem;
    const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");
    const fs::perms shared = fs::perms::all | fs::perms::sticky_bit;
    fs::permissions(runtime, shared);
    {
        platform::SingleInstance first("SHARED-test");
        ASSERT_TRUE(first.Acquire());
        first.Listen([] {});
        platform::SingleInstance second("SHARED-test");
        EXPECT_FALSE(second.Acquire());
        EXPECT_TRUE(second.SignalFirst());
    }
    EXPECT_EQ(fs::status(runtime).permissions(), shared);
    EXPECT_EQ(fs::status(runtime / "MirevoQRNB").permissions(), fs::perms::owner_all);
    fs::permissions(runtime, fs::perms::owner_all);
}

TEST(SingleInstance, SignalWithoutAListenerFails) {
    platform::SingleInstance lone("LONE-test");
    EXPECT_FALSE(lone.SignalFirst());
}

} // namespace
