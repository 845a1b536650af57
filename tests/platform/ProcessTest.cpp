// Running programs: exit codes pass through, arguments reach the program unchanged.
#include "platform/Process.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(Process, ExitCodesAndArgumentsPassThrough) {
    EXPECT_EQ(platform::RunAndWait({"sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(platform::RunAndWait({"true"}), 0);
    EXPECT_EQ(platform::RunAndWait({"/nonexistent/program"}), -1);
    EXPECT_EQ(platform::RunAndWait({}), -1);
    // The shell ends by signal 9 and so has no exit code of its own to pass on; the result is the
    // same -1 as for a program that cannot start and for an empty list.
    EXPECT_EQ(platform::RunAndWait({"sh", "-c", "kill -9 $$"}), -1);

    platform_test::TempFolder tmp;
    const std::string odd = "a b; $(touch " + (tmp / "pwned") + ")";
    // The second "sh" fills $0, so odd becomes $1 and the output path $2. The touch inside odd
    // would leave a file behind if a shell on the way expanded it.
    EXPECT_EQ(platform::RunAndWait({"sh", "-c", "printf %s \"$1\" > \"$2\"", "sh", odd, tmp / "out"}), 0);
    EXPECT_EQ(platform_test::ReadFile(tmp / "out"), odd);
    EXPECT_FALSE(std::filesystem::exists(tmp / "pwned"));
    EXPECT_TRUE(platform::StartDetached({"true"}));
    EXPECT_FALSE(platform::StartDetached({"/nonexistent/program"}));
}

} // namespace
