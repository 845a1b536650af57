// The tray program's decisions: the "close" rule of the command line and which updater it starts.
#include "tray/TrayCommandLine.h"
#include "tray/UpdaterChoice.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the pure decisions with tables of inputs and results, without processes or files.
// Command-line cases pass through JoinArguments and then AsksToClose, so they cover the pair as
// the program would use it. The updater choice has two separate rules: opening looks for a part of
// the tray program's own name, while a medium's model code must match as a whole. ProgramPathIn
// then turns the chosen name into a path.
struct CloseCase {
    std::vector<const char*> argv;
    bool close;
};

TEST(TrayCommandLine, LastWordDecidesClose) {
    const CloseCase cases[] = {
        {.argv = {"MirevoQRNB_TrayApp"}, .close = false},
        {.argv = {"MirevoQRNB_TrayApp", "close"}, .close = true},
        {.argv = {"MirevoQRNB_TrayApp", "-silent", "close"}, .close = true},
        {.argv = {"MirevoQRNB_TrayApp", "closed"}, .close = true}, // "contains", not "equals"
        {.argv = {"MirevoQRNB_TrayApp", "/close"}, .close = true},
        {.argv = {"MirevoQRNB_TrayApp", "Close"}, .close = false}, // case-sensitive
        {.argv = {"MirevoQRNB_TrayApp", "CLOSE"}, .close = false},
        {.argv = {"MirevoQRNB_TrayApp", "close", "now"}, .close = false}, // only the last word counts
        {.argv = {"MirevoQRNB_TrayApp", "clo se"}, .close = false},
        {.argv = {"MirevoQRNB_TrayApp", "open close"},
         .close = true}, // one argument with a blank: the blank splits
        {.argv = {"MirevoQRNB_TrayApp", "close "}, .close = false}, // trailing blank: the last word is empty
        {.argv = {"/opt/close dir/MirevoQRNB_TrayApp"}, .close = false}, // the program's own path is not read
    };
    for (const CloseCase& c : cases) {
        // Joining loses the borders between arguments, which is why the single argument "open
        // close" has "close" as its last word. For "close " the text after the last blank is
        // empty, so the answer is no.
        const std::string joined = tray::JoinArguments(static_cast<int>(c.argv.size()), c.argv.data());
        EXPECT_EQ(tray::AsksToClose(joined), c.close) << "arguments \"" << joined << "\"";
    }
}

TEST(TrayCommandLine, JoinsArgumentsWithSingleBlanks) {
    const char* argv[] = {"prog", "a", "b c", "d"};
    // The program's name at index 0 is skipped, and the blank inside "b c" looks like any other
    // afterwards.
    EXPECT_EQ(tray::JoinArguments(4, argv), "a b c d");
    EXPECT_EQ(tray::JoinArguments(1, argv), "");
    // A count of 0 is allowed and gives an empty text, just like a program name alone.
    EXPECT_EQ(tray::JoinArguments(0, argv), "");
}

// "QRNB" anywhere in the name is enough, as the bare name shows; an empty name falls to the other
// edition.
TEST(UpdaterChoice, OpenFollowsTheTrayProgramsOwnName) {
    const struct {
        const char* name;
        std::string_view program;
    } cases[] = {
        {.name = "MirevoQRNB_TrayApp", .program = "MirevoQRNB"},
        {.name = "QRNB", .program = "MirevoQRNB"},
        {.name = "Mirevo_TrayApp", .program = "Mirevo"},
        {.name = "MirevoQrnb_TrayApp", .program = "Mirevo"}, // case-sensitive
        {.name = "", .program = "Mirevo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tray::UpdaterForOpen(c.name), c.program) << c.name;
}

// There is no trimming, no prefix match and no case folding: " ALDER", "ALDERX" and "alder" all
// choose the other edition, as does an empty code.
TEST(UpdaterChoice, MediumRecordFollowsTheModelCodeExactly) {
    const struct {
        const char* code;
        std::string_view program;
    } cases[] = {
        {.code = "ALDER", .program = "MirevoQRNB"}, {.code = "BIRCH", .program = "MirevoQRNB"},
        {.code = "alder", .program = "Mirevo"},     {.code = "ALDERX", .program = "Mirevo"},
        {.code = " ALDER", .program = "Mirevo"},    {.code = "JQNT", .program = "Mirevo"},
        {.code = "", .program = "Mirevo"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tray::UpdaterForModel(c.code), c.program) << c.code;
}

TEST(UpdaterChoice, ProgramPathIsBesideTheTrayProgram) {
    EXPECT_EQ(tray::ProgramPathIn("C:\\Mirevo", "MirevoQRNB"), "C:\\Mirevo\\MirevoQRNB");
    // A folder that already ends in a backslash gets no second one.
    EXPECT_EQ(tray::ProgramPathIn("E:\\", "Mirevo"), "E:\\Mirevo");
    // The separator is a backslash even after a path with forward slashes, so whoever opens such a
    // path on a POSIX system has to convert it.
    EXPECT_EQ(tray::ProgramPathIn("/opt/mirevo", "Mirevo"), "/opt/mirevo\\Mirevo");
}

} // namespace
