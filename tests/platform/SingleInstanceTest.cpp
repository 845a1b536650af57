// One instance per user: the lock refuses a second holder, and the second start reaches the first.
#include "platform/SingleInstance.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <atomic>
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
    const std::string lockFile = platform::RuntimeFolder() + "/PROCESS-test.lock";
    {
        platform::SingleInstance first("PROCESS-test");
        ASSERT_TRUE(first.Acquire());
        EXPECT_EQ(platform::RunAndWait({"flock", "-n", lockFile, "true"}), 1); // held: refused
    }
    EXPECT_EQ(platform::RunAndWait({"flock", "-n", lockFile, "true"}), 0);
}

TEST(SingleInstance, SignalWithoutAListenerFails) {
    platform::SingleInstance lone("LONE-test");
    EXPECT_FALSE(lone.SignalFirst());
}

} // namespace
