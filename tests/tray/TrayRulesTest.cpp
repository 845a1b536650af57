// The tray program's decisions: the "close" rule of the command line and which updater it starts.
#include "tray/TrayCommandLine.h"
#include "tray/UpdaterChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CloseCase {
    std::vector<const char*> argv;
    bool close;
};

TEST(TrayCommandLine, LastWordDecidesClose) {
    const CloseCase cases[] = {
        {{"MirevoQRNB_TrayApp"}, false},
        {{"MirevoQRNB_TrayApp", "close"}, true},
        {{"MirevoQRNB_TrayApp", "-silent", "close"}, true},
        {{"MirevoQRNB_TrayApp", "closed"}, true}, // "contains", not "equals"
        {{"MirevoQRNB_TrayApp", "/close"}, true},
        {{"MirevoQRNB_TrayApp", "Close"}, false}, // case-sensitive
        {{"MirevoQRNB_TrayApp", "CLOSE"}, false},
        {{"MirevoQRNB_TrayApp", "close", "now"}, false}, // only the last word counts
        {{"MirevoQRNB_TrayApp", "clo se"}, false},
        {{"MirevoQRNB_TrayApp", "open close"}, true},   // one argument with a blank: the blank splits
        {{"MirevoQRNB_TrayApp", "close "}, false},      // trailing blank: the last word is empty
        {{"/opt/close dir/MirevoQRNB_TrayApp"}, false}, // the program's own path is not read
    };
    for (const CloseCase& c : cases) {
        const std::string joined = tray::JoinArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(tray::AsksToClose(joined), c.close) << "arguments \"" << joined << "\"";
    }
}

TEST(TrayCommandLine, JoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"prog", "a", "b c", "d"};
    EXPECT_EQ(tray::JoinArguments(4, argv), "a b c d");
    EXPECT_EQ(tray::JoinArguments(1, argv), "");
    EXPECT_EQ(tray::JoinArguments(0, argv), "");
}

TEST(UpdaterChoice, OpenFollowsTheTrayProgramsOwnName) {
    const struct {
        const char* name;
        std::string_view program;
    } cases[] = {
        {"MirevoQRNB_TrayApp", "MirevoQRNB"},
        {"QRNB", "MirevoQRNB"},
        {"Mirevo_TrayApp", "Mirevo"},
        {"MirevoQrnb_TrayApp", "Mirevo"}, // case-sensitive
        {"", "Mirevo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tray::UpdaterForOpen(c.name), c.program) << c.name;
}

TEST(UpdaterChoice, MediumRecordFollowsTheModelCodeExactly) {
    const struct {
        const char* code;
        std::string_view program;
    } cases[] = {
        {"ALDER", "MirevoQRNB"}, {"BIRCH", "MirevoQRNB"}, {"alder", "Mirevo"}, {"ALDERX", "Mirevo"},
        {" ALDER", "Mirevo"},    {"JQNT", "Mirevo"},      {"", "Mirevo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tray::UpdaterForModel(c.code), c.program) << c.code;
}

TEST(UpdaterChoice, ProgramPathIsBesideTheTrayProgram) {
    EXPECT_EQ(tray::ProgramPathIn("C:\\Mirevo", "MirevoQRNB"), "C:\\Mirevo\\MirevoQRNB");
    EXPECT_EQ(tray::ProgramPathIn("E:\\", "Mirevo"), "E:\\Mirevo");
    EXPECT_EQ(tray::ProgramPathIn("/opt/mirevo", "Mirevo"), "/opt/mirevo\\Mirevo");
}

} // namespace
