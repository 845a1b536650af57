// The format command line, the formatter's refusals, and the relative-path rule, without running
// any outside tool.
#include "MediaTestSupport.h"
#include "base/PathRules.h"
#include "media/FormatWorker.h"
#include "platform/Format.h"
#include "platform/Paths.h"

#include <cstdlib>

using namespace mediatest;

namespace {

// Follows a format request through its checks: the command line is built, handed to a runner,
// parsed again by the backend, and the target volume is then judged by FormatRefusal, where an
// empty string means allowed and any other text is the reason for refusing. The path rule for
// files written below a drive root is tested beside it, and there an empty string means refused.
// FakeFormatter stands in for the runner and shares g_lines and g_exitCode with the test that
// installs it, which must clear the lines first and take the fake out at the end.
std::vector<std::string> g_lines;
int g_exitCode = 0;
int FakeFormatter(std::string_view line, std::string*) {
    g_lines.emplace_back(line);
    return g_exitCode;
}

// Names are compared letter for letter, so lower case and a trailing space both fail. The
// backend's parser is more lenient and turns "fat32" into "FAT32".
TEST(FormatCommandLine, KnownFileSystemsAreExact) {
    for (const char* name : {"FAT", "FAT32", "EXFAT", "NTFS"})
        EXPECT_TRUE(media::IsKnownFileSystem(name)) << name;
    for (const char* name : {"fat32", "Fat32", "FAT16", "EXT4", "", "FAT32 "})
        EXPECT_FALSE(media::IsKnownFileSystem(name)) << name;
}

// An empty label still produces "/V:", /Q appears only for a quick format, and the drive letter
// keeps the case it was given.
TEST(FormatCommandLine, BuiltInTheFormattersOrder) {
    EXPECT_EQ(media::BuildFormatCommandLine('E', "", "FAT32", true), "format.com /FS:FAT32 /Y /V: /Q E:");
    EXPECT_EQ(media::BuildFormatCommandLine('f', "NAVI", "NTFS", false), "format.com /FS:NTFS /Y /V:NAVI f:");
}

TEST(FormatCommandLine, FormatDriveRunsOnlyValidRequestsAndTrustsOnlyExitCodeZero) {
    media::SetFormatCommandRunner(FakeFormatter);
    g_lines.clear();
    // These four requests fail on the letter or the file system name before the runner is called,
    // which the empty g_lines confirms.
    EXPECT_FALSE(media::FormatDrive('1', "", "FAT32", true));
    EXPECT_FALSE(media::FormatDrive('\0', "", "FAT32", true));
    EXPECT_FALSE(media::FormatDrive('E', "", "fat32", true));
    EXPECT_FALSE(media::FormatDrive('E', "", "EXT4", true));
    EXPECT_TRUE(g_lines.empty());

    g_exitCode = 0;
    EXPECT_TRUE(media::FormatDrive('E', "", "FAT32", true));
    g_exitCode = 4;
    // The command did run, as its recorded line shows, but any exit code other than 0 counts as a
    // failed format. Z: reaches the runner too, since only the form of the letter is checked here
    // and not whether the drive exists.
    EXPECT_FALSE(media::FormatDrive('e', "", "FAT32", true));
    g_exitCode = -1; // could not be started
    EXPECT_FALSE(media::FormatDrive('Z', "", "FAT32", true));
    EXPECT_EQ(g_lines, (std::vector<std::string>{
                           "format.com /FS:FAT32 /Y /V: /Q E:", "format.com /FS:FAT32 /Y /V: /Q e:",
                           "format.com /FS:FAT32 /Y /V: /Q Z:"}));
    // The runner is set for the whole process and would otherwise outlast this test.
    media::SetFormatCommandRunner(nullptr);
}

struct ParseCase {
    const char* line;
    bool ok;
    char letter;
    const char* fileSystem;
    const char* label;
    bool quick;
    bool confirmed;
};

// Options may come in any order and any case, and the letter is returned in upper case. Exactly
// one drive is required, written as letter and colon, so "E:\" is refused. A missing /Y still
// parses and is only reported through confirmed, leaving the decision to the caller.
TEST(FormatCommandLine, ParsedByTheBackend) {
    const ParseCase cases[] = {
        {.line = "format.com /FS:FAT32 /Y /V: /Q E:",
         .ok = true,
         .letter = 'E',
         .fileSystem = "FAT32",
         .label = "",
         .quick = true,
         .confirmed = true},
        {.line = "FORMAT.COM /fs:fat32 /v:NAVI e:",
         .ok = true,
         .letter = 'E',
         .fileSystem = "FAT32",
         .label = "NAVI",
         .quick = false,
         .confirmed = false},
        {.line = "format.com E: /Q /Y /FS:FAT",
         .ok = true,
         .letter = 'E',
         .fileSystem = "FAT",
         .label = "",
         .quick = true,
         .confirmed = true},
        {.line = "format.com /FS:FAT32 /Y /V: /Q",
         .ok = false,
         .letter = 0,
         .fileSystem = "",
         .label = "",
         .quick = false,
         .confirmed = false}, // no drive
        {.line = "format.com /FS:FAT32 /Y E: F:",
         .ok = false,
         .letter = 0,
         .fileSystem = "",
         .label = "",
         .quick = false,
         .confirmed = false}, // two drives
        {.line = "format.com /FS:FAT32 /X E:",
         .ok = false,
         .letter = 0,
         .fileSystem = "",
         .label = "",
         .quick = false,
         .confirmed = false}, // unknown option
        {.line = "mkfs /FS:FAT32 E:",
         .ok = false,
         .letter = 0,
         .fileSystem = "",
         .label = "",
         .quick = false,
         .confirmed = false}, // another program
        {.line = "format.com /FS:FAT32 E:\\",
         .ok = false,
         .letter = 0,
         .fileSystem = "",
         .label = "",
         .quick = false,
         .confirmed = false},
        {.line = "",
         .ok = false,
         .letter = 0,
         .fileSystem = "",
         .label = "",
         .quick = false,
         .confirmed = false},
    };
    for (const ParseCase& c : cases) {
        platform::FormatCommand cmd;
        // ASSERT ends the test on a mismatch, so the fields below are never compared after a parse
        // that failed unexpectedly. For lines expected to fail, the other values in the table are
        // fillers.
        ASSERT_EQ(platform::ParseFormatCommand(c.line, cmd), c.ok) << c.line;
        if (!c.ok)
            continue;
        EXPECT_EQ(cmd.letter, c.letter) << c.line;
        EXPECT_EQ(cmd.fileSystem, c.fileSystem) << c.line;
        EXPECT_EQ(cmd.label, c.label) << c.line;
        EXPECT_EQ(cmd.quick, c.quick) << c.line;
        EXPECT_EQ(cmd.confirmed, c.confirmed) << c.line;
    }
}

// A FAT label has room for 11 bytes: "NAVI_2024-1" fills it exactly and "TWELVE_CHARS" is one too
// long. Quotes, backslashes, semicolons and non-ASCII characters are refused whatever the length.
TEST(FormatCommandLine, LabelsTheFormatterCanWrite) {
    for (const char* ok : {"", "NAVI", "NAVI_2024-1", "MY CARD"})
        EXPECT_TRUE(platform::IsValidFatLabel(ok)) << ok;
    for (const char* bad : {"TWELVE_CHARS", "a'b", "a\\b", "x;rm", "가"})
        EXPECT_FALSE(platform::IsValidFatLabel(bad)) << bad;
}

struct PathCase {
    const char* relative;
    const char* joined; // "" when refused
};

// One leading separator is dropped and slashes become backslashes. What remains must consist of
// non-empty parts, none of them "." or "..", without colons or control characters. A double or
// trailing separator leaves an empty part, and the colon rule covers both "C:" and "a:stream".
TEST(MediaPaths, RelativePathsNeverLeaveTheRoot) {
    const PathCase cases[] = {
        {.relative = "\\NAVI\\ZQ\\map.dat", .joined = "E:\\NAVI\\ZQ\\map.dat"},
        {.relative = "NAVI/ZQ/map.dat", .joined = "E:\\NAVI\\ZQ\\map.dat"},
        {.relative = "\\VRANO_Navi.apk", .joined = "E:\\VRANO_Navi.apk"},
        {.relative = "\\..\\escape.txt", .joined = ""},
        {.relative = "\\NAVI\\..\\..\\escape.txt", .joined = ""},
        {.relative = "\\NAVI\\.\\a", .joined = ""},
        {.relative = "..", .joined = ""},
        {.relative = "\\\\server\\share\\a", .joined = ""},
        {.relative = "C:\\Windows\\a", .joined = ""},
        {.relative = "\\NAVI\\a:stream", .joined = ""},
        {.relative = "\\NAVI\\\x01name", .joined = ""},
        {.relative = "\\NAVI\\\\a", .joined = ""},
        {.relative = "\\NAVI\\", .joined = ""},
        {.relative = "", .joined = ""},
        {.relative = "\\", .joined = ""},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(base::JoinUnderRoot("E:\\", c.relative), c.joined) << c.relative;
    // A separator is added only if the root does not end in one. An empty root is refused, as the
    // result would otherwise no longer be tied to any drive.
    EXPECT_EQ(base::JoinUnderRoot("E:", "\\a\\b"), "E:\\a\\b");
    EXPECT_EQ(base::JoinUnderRoot("D:\\Download\\ALDER", "\\a"), "D:\\Download\\ALDER\\a");
    EXPECT_EQ(base::JoinUnderRoot("", "\\a"), "");
}

// The machine of the fixture, with mounts chosen per case.
class FormatRefusalTest : public MediaFixture {
  protected:
    // Returns a value, so it has to use EXPECT, because ASSERT works only in functions returning
    // void. If the letter is not found, the test goes on with a default VolumeInfo and is already
    // marked as failed.
    platform::VolumeInfo Volume(char letter) {
        platform::VolumeInfo v;
        EXPECT_TRUE(platform::FindVolume(letter, v)) << letter;
        return v;
    }
};

TEST_F(FormatRefusalTest, RemovableDeviceHoldingNothingOfTheSystemIsAllowed) {
    fs::create_directories(Tmp() / "usb");
    SetMounts(MountLine(40, "65:145", "/dev/sdz1", (Tmp() / "usb").string()));
    const platform::VolumeInfo usb = Volume('D');
    EXPECT_EQ(usb.type, platform::DriveType::Removable);
    EXPECT_EQ(platform::FormatRefusal(usb), "");
}

TEST_F(FormatRefusalTest, SystemDiskAndFixedVolumesAreRefused) {
    EXPECT_NE(platform::FormatRefusal(Volume('C')), "");

    // The card's disk also holds "/": refused even though the disk is removable.
    fs::create_directories(Tmp() / "usb");
    // The second argument names the device that holds "/". sdz1 and sdz2 are partitions of one
    // disk, so the check has to look at the whole disk and not just at the partition to be
    // formatted.
    SetMounts(MountLine(40, "65:145", "/dev/sdz1", (Tmp() / "usb").string()), "/dev/sdz2");
    EXPECT_EQ(platform::FormatRefusal(Volume('D')), "the disk holds /");

    // An SD card whose other partition is /home.
    fs::create_directories(Tmp() / "sd");
    // On this kind of device the partition number follows a "p", so mmcblk0p1 and mmcblk0p2 must
    // both be traced back to mmcblk0. The type check below shows that the refusal is not for being
    // a fixed drive.
    SetMounts(MountLine(40, "179:1", "/dev/mmcblk0p1", (Tmp() / "sd").string()) +
              MountLine(41, "179:2", "/dev/mmcblk0p2", "/home", "ext4"));
    const platform::VolumeInfo sd = Volume('D');
    EXPECT_EQ(sd.type, platform::DriveType::Removable);
    EXPECT_EQ(platform::FormatRefusal(sd), "the disk holds /home");
}

TEST_F(FormatRefusalTest, DeclaredFoldersThatHoldTheSystemOrTheUserAreRefused) {
    fs::create_directories(Tmp() / "fixed");
    Declare("G: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    EXPECT_EQ(platform::FormatRefusal(Volume('G')), "not a removable drive");

    const std::string card = DeclareCard('E', "card");
    // Allowed at first, so the refusal after HOME is moved into the card can only come from the
    // user's folder lying below the mount point.
    EXPECT_EQ(platform::FormatRefusal(Volume('E')), "");

    const char* oldHome = std::getenv("HOME");
    // The value is copied because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string savedHome = oldHome ? oldHome : "";
    fs::create_directories(fs::path(card) / "user");
    setenv("HOME", (fs::path(card) / "user").c_str(), 1);
    EXPECT_NE(platform::FormatRefusal(Volume('E')), "");
    setenv("HOME", savedHome.c_str(), 1);

    // Filled in by hand instead of being declared and looked up. Type Removable rules out the "not
    // a removable drive" reason, so the mount point alone must cause each refusal.
    platform::VolumeInfo v;
    v.letter = 'E';
    v.type = platform::DriveType::Removable;
    v.declared = true;
    for (const std::string& folder :
         {std::string("/"), std::string("/usr"), std::string(MIREVO_BINARY_DIR)}) {
        v.mountPoint = folder;
        EXPECT_NE(platform::FormatRefusal(v), "") << folder; // "/", a system folder, the program's
    }
}

} // namespace
