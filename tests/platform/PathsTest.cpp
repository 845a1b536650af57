// Path translation with the test environment's table: only C: ("/") is mounted.
#include "platform/Paths.h"
#include "TestSupport.h"
#include "platform/Program.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks translation between the program's drive-letter paths and host paths, and the folders the
// program derives from its own place and from the environment. The path tests depend on the volume
// table: C: is the host's root, and a letter without a volume gives an empty path. The folder
// tests depend on environment variables, and the last one changes them for the whole process while
// it runs.
TEST(Paths, ProgramFormToHost) {
    // Repeated separators become one, a path without a drive letter but with a leading separator
    // starts at C:, and a relative path stays relative and keeps its trailing separator. Host
    // paths pass through unchanged.
    struct Case {
        const char* program;
        const char* host;
    } const cases[] = {
        {.program = "C:\\", .host = "/"},
        {.program = "C:", .host = "/"},
        {.program = "c:\\etc\\hosts", .host = "/etc/hosts"},
        {.program = "C:\\\\double\\\\sep", .host = "/double/sep"},
        {.program = "Q:\\Download\\x.dat", .host = ""}, // no volume at Q: names nothing
        {.program = "Q:", .host = ""},
        {.program = "\\Save\\a.txt", .host = "/Save/a.txt"},
        {.program = "relative\\dir\\", .host = "relative/dir/"},
        {.program = "/already/host", .host = "/already/host"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ToNativePath(c.program), c.host) << c.program;
}

TEST(Paths, HostToProgramFormAndDriveRoots) {
    EXPECT_EQ(platform::ToProgramPath("/usr/share/x"), "C:\\usr\\share\\x");
    EXPECT_EQ(platform::ToProgramPath("/"), "C:\\");
    EXPECT_EQ(platform::ToProgramPath("rel/x"), "rel\\x");
    EXPECT_EQ(platform::DriveRootOf("e:\\Download"), "E:\\");
    EXPECT_EQ(platform::DriveRootOf("/usr/share"), "C:\\");
    EXPECT_EQ(platform::DriveRootOf("relative\\path"), "C:\\"); // relative to the working folder
}

TEST(Paths, ProgramFolderAndXdgFolders) {
    const std::string folder = platform::ProgramFolder();
    ASSERT_GE(folder.size(), 3u);
    EXPECT_EQ(folder.substr(0, 3), "C:\\");
    // The folder carries no trailing separator, so code that appends a file name must add one.
    EXPECT_NE(folder.back(), '\\');
    EXPECT_EQ(platform::ToNativePath(folder), MIREVO_BINARY_DIR "/tests/platform");

    EXPECT_EQ(platform::ConfigFolder(), std::string(std::getenv("XDG_CONFIG_HOME")) + "/MirevoQRNB");
    EXPECT_EQ(platform::RuntimeFolder(), std::getenv("XDG_RUNTIME_DIR"));
    EXPECT_EQ(platform::ProgramVersionNumber(), MIREVO_PRIVATE_BUILD);
}

// The package marks its program folder; a copy of the program (like this test's folder) keeps its
// files beside itself, an installed one in the user's data folder.
TEST(Paths, SystemInstallMarkerAndTheWritableFolder) {
    platform_test::TempFolder program;
    // InstalledForSystem takes the program form, while the marker itself is written through the
    // host path.
    const std::string programForm = platform::ToProgramPath(program.Str());
    EXPECT_FALSE(platform::InstalledForSystem(programForm));
    platform_test::WriteFile(program / platform::kSystemInstallMarker, "");
    EXPECT_TRUE(platform::InstalledForSystem(programForm));
    // The marker counts only for the folder that holds it, not for folders below.
    EXPECT_FALSE(platform::InstalledForSystem(programForm + "\\sub"));
    EXPECT_EQ(platform::WritableFolder(), platform::ProgramFolder());
}

TEST(Paths, DataFolderFollowsXdgDataHome) {
    // The value is copied because setenv may invalidate the pointer getenv returned, and a null
    // pointer can't be made into a string.
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string home = "/home/tester";
    setenv("HOME", home.c_str(), 1);
    struct Case {
        const char* xdg; // nullptr: unset
        std::string expected;
    } const cases[] = {
        {.xdg = "/srv/data", .expected = "/srv/data/MirevoQRNB"},
        {.xdg = "relative/data", .expected = home + "/.local/share/MirevoQRNB"}, // not absolute: ignored
        {.xdg = "", .expected = home + "/.local/share/MirevoQRNB"},
        {.xdg = nullptr, .expected = home + "/.local/share/MirevoQRNB"},
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_DATA_HOME", c.xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(platform::DataFolder(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
