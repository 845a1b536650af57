// Formatting for real: a FAT32 file system written into an image file (checked with fsck.fat and
// mtools), the whole device path with the image standing in for the device, a declared volume
// emptied, refusals that run nothing, and the format worker's report.
#include "MediaTestSupport.h"
#include "base/Clock.h"
#include "media/FormatWorker.h"
#include "media/MediaSeams.h"
#include "platform/Format.h"
#include "platform/Process.h"
#include "platform/Volumes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

using namespace mediatest;

namespace {

// Output of a shell command (mtools and fsck.fat only read the image).
std::string Capture(const std::string& command, int* status = nullptr) {
    std::string out;
    if (FILE* pipe = popen(("MTOOLS_SKIP_CHECK=1 " + command + " 2>&1").c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        const int rc = pclose(pipe);
        if (status)
            *status = rc;
    }
    return out;
}

std::string MkfsPath() {
    for (const char* p : {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat"}) {
        if (fs::exists(p))
            return p;
    }
    return "";
}

void MakeImage(const fs::path& image, uintmax_t megabytes) {
    { std::ofstream(image, std::ios::binary); }
    fs::resize_file(image, megabytes << 20);
}

class FormatImageTest : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        if (MkfsPath().empty())
            GTEST_SKIP() << "dosfstools is not installed";
        m_image = Tmp() / "card.img";
        MakeImage(m_image, 40);
    }
    fs::path m_image;
};

TEST_F(FormatImageTest, MakeFat32WritesACleanLabelledFileSystem) {
    ASSERT_EQ(platform::MakeFat32(m_image.string(), "NAVI"), 0);
    int status = -1;
    Capture("fsck.fat -n " + m_image.string(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(Capture("minfo -i " + m_image.string() + " ::").find("disk type=\"FAT32"), std::string::npos);
    EXPECT_NE(Capture("mlabel -s -i " + m_image.string() + " ::").find("NAVI"), std::string::npos);

    // An image that held files before is empty afterwards.
    WriteFile(Tmp() / "old.txt", "old update");
    Capture("mcopy -i " + m_image.string() + " " + (Tmp() / "old.txt").string() + " ::/old.txt");
    ASSERT_NE(Capture("mdir -b -i " + m_image.string() + " ::").find("old.txt"), std::string::npos);
    ASSERT_EQ(platform::MakeFat32(m_image.string(), ""), 0);
    EXPECT_EQ(Capture("mdir -b -i " + m_image.string() + " ::").find("old.txt"), std::string::npos);
    EXPECT_NE(Capture("mlabel -s -i " + m_image.string() + " ::").find("has no label"), std::string::npos);
}

TEST_F(FormatImageTest, AMissingDeviceFailsWithNonZeroExit) {
    EXPECT_NE(platform::MakeFat32((Tmp() / "missing/card.img").string(), "NAVI"), 0);
}

// Stands in for the system around the device /dev/sdz1: unmounting and mounting succeed without
// touching anything, and every file-system write goes into the test's image.
std::vector<std::vector<std::string>> g_tools;
std::string g_image;
int ImageRunner(const std::vector<std::string>& argv) {
    g_tools.push_back(argv);
    const std::string& tool = argv[0];
    const bool mkfs = tool.find("mkfs") != std::string::npos;
    const bool udisksFormat = tool == "gdbus";
    if (mkfs || udisksFormat) {
        if (mkfs && argv.back() != "/dev/sdz1")
            return 99; // never anything but the fixture device
        std::vector<std::string> real = {MkfsPath(), "-F", "32", "-n", "NAVI", g_image};
        return platform::RunAndWait(real);
    }
    const bool known = tool == "umount" || tool == "mount" || tool == "udisksctl";
    return known ? 0 : 98;
}

TEST_F(FormatImageTest, DeviceFormatUnmountsFormatsAndMountsAgain) {
    fs::create_directories(Tmp() / "usb");
    SetMounts(MountLine(40, "65:145", "/dev/sdz1", (Tmp() / "usb").string()));
    g_tools.clear();
    g_image = m_image.string();
    platform::SetFormatToolRunner(ImageRunner);
    std::string message;
    ASSERT_EQ(platform::RunFormatCommand("format.com /FS:FAT32 /Y /V:NAVI /Q D:", &message), 0) << message;
    ASSERT_EQ(g_tools.size(), 3u);
    const std::string first = g_tools[0][0] + " " + g_tools[0][1];
    EXPECT_TRUE(first == "umount " + (Tmp() / "usb").string() || first == "udisksctl unmount") << first;
    EXPECT_TRUE(g_tools[2][0] == "mount" || g_tools[2][1] == "mount") << g_tools[2][0];
    int status = -1;
    Capture("fsck.fat -n " + m_image.string(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(Capture("mlabel -s -i " + m_image.string() + " ::").find("NAVI"), std::string::npos);
}

// The system mounts the new file system where it likes (udisks2: /media/USER/<label or UUID>): the
// format follows the card there by its device and keeps its letter. Another device at the letter
// afterwards is not the card that was formatted.
std::string g_mountsAfterFormat; // the mount table once the tools mount again
TEST_F(FormatImageTest, FormatMediumFollowsTheCardByItsDevice) {
    const fs::path before = Tmp() / "media/user/OLD", after = Tmp() / "media/user/3A1F-09C2";
    fs::create_directories(before);
    fs::create_directories(after);
    const struct {
        const char* what;
        std::string remounted;
        bool formatted;
    } cases[] = {
        {.what = "mounted again at a new place",
         .remounted = MountLine(41, "65:145", "/dev/sdz1", after.string()),
         .formatted = true},
        {.what = "another device at the letter",
         .remounted = MountLine(42, "65:161", "/dev/sdz3", after.string()),
         .formatted = false},
        {.what = "not mounted again", .remounted = "", .formatted = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ResetDriveLetters();
        SetMounts(MountLine(40, "65:145", "/dev/sdz1", before.string()));
        const media::Medium medium = media::DescribeMedium("D:\\");
        ASSERT_FALSE(medium.Empty());
        g_image = m_image.string();
        g_mountsAfterFormat = c.remounted;
        platform::SetFormatToolRunner([this](const std::vector<std::string>& argv) {
            const int code = ImageRunner(argv);
            if (argv[0] == "mount" || (argv[0] == "udisksctl" && argv[1] == "mount"))
                SetMounts(g_mountsAfterFormat);
            return code;
        });
        const media::FormatOutcome outcome = media::FormatMedium(medium);
        EXPECT_EQ(outcome.formatted, c.formatted);
        EXPECT_EQ(outcome.mediumChanged, !c.formatted);
        if (c.formatted) {
            EXPECT_EQ(outcome.medium.root, "D:\\");
            EXPECT_EQ(outcome.medium.identity.mountPoint, after.string());
            EXPECT_TRUE(media::SameMedium(outcome.medium));
        }
    }
}

TEST_F(FormatImageTest, RefusedDevicesRunNoToolAndExitNonZero) {
    fs::create_directories(Tmp() / "usb");
    SetMounts(MountLine(40, "65:145", "/dev/sdz1", (Tmp() / "usb").string()), "/dev/sdz2");
    g_tools.clear();
    platform::SetFormatToolRunner(ImageRunner);
    const char* lines[] = {
        "format.com /FS:FAT32 /Y /V: /Q D:", // its disk holds "/"
        "format.com /FS:FAT32 /Y /V: /Q C:", // the system drive
        "format.com /FS:FAT32 /Y /V: /Q Q:", // no such drive
        "format.com /FS:NTFS /Y /V: /Q D:",  // not a FAT file system
        "format.com /FS:FAT32 /V: /Q D:",    // would need a question
        "format.com /FS:FAT32 /Y /V:x'y /Q D:", "format.com /FS:FAT32 /Y /V: /Q",
    };
    for (const char* line : lines)
        EXPECT_NE(platform::RunFormatCommand(line), 0) << line;
    EXPECT_TRUE(g_tools.empty());
}

TEST_F(FormatImageTest, DeclaredVolumeIsEmptiedWithoutFollowingLinksAndRelabelled) {
    const fs::path card = DeclareCard('E', "card", "OLD");
    WriteFile(card / "NAVI/ZQ/map.dat", "map");
    WriteFile(card / "NAVI/locked/file.dat", "x");
    fs::permissions(card / "NAVI/locked/file.dat", fs::perms::owner_read);
    fs::permissions(card / "NAVI/locked", fs::perms::owner_read | fs::perms::owner_exec);
    WriteFile(Tmp() / "outside/precious.txt", "keep me");
    fs::create_directory_symlink(Tmp() / "outside", card / "link");
    std::string message;
    ASSERT_EQ(platform::RunFormatCommand("format.com /FS:FAT32 /Y /V: /Q E:", &message), 0) << message;
    EXPECT_TRUE(fs::is_directory(card));
    EXPECT_TRUE(fs::is_empty(card));
    EXPECT_EQ(ReadFile(Tmp() / "outside/precious.txt"), "keep me");
    std::string label = "?";
    ASSERT_EQ(platform::GetVolumeLabel("E:\\", label), platform::kOk);
    EXPECT_EQ(label, "");
}

TEST_F(FormatImageTest, DeclaredFixedVolumeKeepsItsFiles) {
    fs::create_directories(Tmp() / "fixed");
    WriteFile(Tmp() / "fixed/data.txt", "mine");
    Declare("G: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    EXPECT_NE(platform::RunFormatCommand("format.com /FS:FAT32 /Y /V: /Q G:"), 0);
    EXPECT_EQ(ReadFile(Tmp() / "fixed/data.txt"), "mine");
}

// The worker with the real backend on declared cards: the medium it was handed is formatted and
// its outcome handed over; another volume now at that letter, or a fixed one, is never emptied.
TEST_F(FormatImageTest, FormatWorkerFormatsOnlyTheMediumItWasHanded) {
    const fs::path card = DeclareCard('E', "card");
    WriteFile(card / "NAVI/old.dat", "old");
    fs::create_directories(Tmp() / "fixed");
    WriteFile(Tmp() / "fixed/data.txt", "mine");
    Declare(ReadFile(m_declared) + "G: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    const media::Medium first = media::DescribeMedium("E:\\");
    ASSERT_FALSE(first.Empty());

    // Another card takes E: before the format runs.
    const fs::path other = Tmp() / "other";
    WriteFile(other / "photos/cat.jpg", "cat");
    Declare("E: " + other.string() + " removable OTHER\nG: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    const struct {
        const char* what;
        media::Medium medium;
        bool formatted, changed;
    } cases[] = {
        {.what = "swapped card", .medium = first, .formatted = false, .changed = true},
        {.what = "fixed volume",
         .medium = media::DescribeMedium("G:\\"),
         .formatted = false,
         .changed = false},
        {.what = "the card now at E:",
         .medium = media::DescribeMedium("E:\\"),
         .formatted = true,
         .changed = false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seams().outcomes.clear();
        ASSERT_TRUE(media::StartFormat(c.medium, RecordingSink()));
        ASSERT_TRUE(media::FormatWorkerSlot().WaitFor(10000));
        const std::vector<media::FormatOutcome> outcomes = Seams().Outcomes<media::FormatOutcome>();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].formatted, c.formatted);
        EXPECT_EQ(outcomes[0].mediumChanged, c.changed);
    }
    EXPECT_EQ(ReadFile(card / "NAVI/old.dat"), "old");
    EXPECT_EQ(ReadFile(Tmp() / "fixed/data.txt"), "mine");
    EXPECT_TRUE(fs::is_empty(other));
}

TEST_F(FormatImageTest, FormatWaitsForTheDownloadAndForQuitting) {
    const fs::path card = DeclareCard('E', "card");
    WriteFile(card / "keep.dat", "x");
    const media::Medium medium = media::DescribeMedium("E:\\");
    for (int running : {1, 2}) {
        Seams().downloadState = running;
        EXPECT_FALSE(media::StartFormat(medium, RecordingSink()));
        EXPECT_FALSE(media::FormatWorkerSlot().IsRegistered()) << running;
    }
    Seams().downloadState = 0;
    UI_SetQuit(1); // a format asked for while the program ends does nothing
    EXPECT_TRUE(media::StartFormat(medium, RecordingSink()));
    ASSERT_TRUE(media::FormatWorkerSlot().WaitFor(10000));
    EXPECT_TRUE(Seams().outcomes.empty());
    EXPECT_TRUE(fs::exists(card / "keep.dat"));
}

} // namespace
