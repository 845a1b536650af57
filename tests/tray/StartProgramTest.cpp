// Starting a program beside the tray program: a real start, and silence when it is missing.
#include "tray/UpdaterChoice.h"
#include "tray/UpdaterLauncher.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Uses real files in a throwaway folder to show what counts as a successful start. A shell script
// that leaves a marker file proves that a process really ran, while a missing path and a folder of
// the right name must both yield false. The paths come from ProgramPathIn, as they do for the tray
// program.
TEST(StartProgramFile, StartsTheExecutableFromTheGivenFolder) {
    testsupport::TempFolder dir;
    const std::string marker = (dir.Path() / "started").string();
    dir.Write("MirevoQRNB", "#!/bin/sh\necho \"$0\" > '" + marker + "'\n");
    // Without the execute permission the system would refuse to run the script.
    std::filesystem::permissions(dir.Path() / "MirevoQRNB", std::filesystem::perms::owner_all);

    ASSERT_TRUE(tray::StartProgramFile(tray::ProgramPathIn(dir.Str(), tray::kUpdaterProgram)));
    // Bounded only against a hang.
    for (int i = 0; i < 2000 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(10ms);
    // The starter may return before the script has written its marker, hence the polling above:
    // 2000 rounds of 10 ms allow about 20 seconds.
    ASSERT_TRUE(std::filesystem::exists(marker));
}

TEST(StartProgramFile, AMissingOrNonProgramFileStartsNothing) {
    testsupport::TempFolder dir;
    EXPECT_FALSE(tray::StartProgramFile(tray::ProgramPathIn(dir.Str(), tray::kOtherEditionProgram)));
    // Now the path exists but is a folder, so existence alone must not count as a start.
    std::filesystem::create_directories(dir.Path() / "Mirevo");
    EXPECT_FALSE(tray::StartProgramFile(tray::ProgramPathIn(dir.Str(), tray::kOtherEditionProgram)));
}

} // namespace
