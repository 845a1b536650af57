// Safe removal against the system's side: the disk service played by a stand-in on a private
// bus (given to the program as the system bus), processes that keep a medium busy, and declared
// volumes, which vanish.
#include "platform/Eject.h"
#include "platform/MountWatch.h"
#include "platform/Volumes.h"
#include "platform/posix/eject/OpenFileHolders.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/ChildProcess.h"

#include <chrono>
#include <cstdlib>

using namespace mediatest;

namespace {

using platform::EjectStatus;
using testsupport::ChildProcesses;

const std::string kBlocks = "/org/freedesktop/UDisks2/block_devices/";
const std::string kDrives = "/org/freedesktop/UDisks2/drives/";

class EjectSystemTest : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        m_card = Tmp() / "media" / "NAVI";
        fs::create_directories(m_card);
        fs::create_directories(Tmp() / "media" / "OTHER");
        SetMounts(MountLine(30, "179:1", "/dev/mmcblk0p1", m_card.string()));
        UseSystemBus("unix:path=" + (Tmp() / "no-such-bus").string());
    }
    void TearDown() override {
        m_children.reset();
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        MediaFixture::TearDown();
    }

    static void UseSystemBus(const std::string& address) {
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    std::string Log() const { return (Tmp() / "children.log").string(); }
    std::string Calls() const { return ReadFile(Tmp() / "udisks.txt"); }

    // A private bus, made the program's system bus.
    void StartBus() {
        const fs::path socket = Tmp() / "bus";
        m_bus = "unix:path=" + socket.string();
        m_children->Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + m_bus}, Log());
        ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return fs::exists(socket); }));
        UseSystemBus(m_bus);
    }

    void StartUdisks(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {std::string(MIREVO_TOOLS_DIR) + "/fake_udisks",
                                         (Tmp() / "udisks.txt").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        m_children->Start(argv, Log(), {{"DBUS_SESSION_BUS_ADDRESS", m_bus}});
        ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return Calls().find("ready\n") != std::string::npos; }))
            << ReadFile(Log());
    }

    // A process whose standard error is a file below the folder, as a player with a file open.
    pid_t HoldFileBelow(const fs::path& folder) {
        return m_children->Start({"/bin/sleep", "600"}, (folder / "held.log").string());
    }

    char CardLetter() {
        for (const platform::VolumeInfo& v : platform::ListVolumes()) {
            if (v.mountPoint == m_card.string())
                return v.letter;
        }
        return 0;
    }

    fs::path m_card;
    std::string m_bus;
    std::unique_ptr<ChildProcesses> m_children = std::make_unique<ChildProcesses>();
};

TEST_F(EjectSystemTest, TheDiskServiceUnmountsAndPowersOffAsItsAnswersAllow) {
    const std::string busy = "Error unmounting /dev/mmcblk0p1: target is busy";
    struct Case {
        const char* name;
        std::vector<std::string> udisks;
        EjectStatus status;
        bool poweredOff;
        std::string calls;  // after the object list
        std::string detail; // a part of it
    };
    const Case cases[] = {
        {"card that powers off",
         {"--block", "sdb1", (Tmp() / "media/OTHER").string(), "Stick", "--block", "mmcblk0p1",
          m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--drive", "Stick", "1"},
         EjectStatus::kDone,
         true,
         "Unmount " + kBlocks + "mmcblk0p1\nPowerOff " + kDrives + "SD_Card\n",
         "powered off /dev/mmcblk0p1"},
        {"drive that cannot power off",
         {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "0"},
         EjectStatus::kDone,
         false,
         "Unmount " + kBlocks + "mmcblk0p1\n",
         "cannot be powered off"},
        {"unmounted already by someone else",
         {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail", "Unmount",
          "org.freedesktop.UDisks2.Error.NotMounted", "not mounted"},
         EjectStatus::kDone,
         true,
         "Unmount " + kBlocks + "mmcblk0p1\nPowerOff " + kDrives + "SD_Card\n",
         ""},
        {"power off refused after the unmount",
         {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail", "PowerOff",
          "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "not allowed"},
         EjectStatus::kDone,
         false,
         "Unmount " + kBlocks + "mmcblk0p1\nPowerOff " + kDrives + "SD_Card\n",
         "not powered off: not allowed"},
        {"busy",
         {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail", "Unmount",
          "org.freedesktop.UDisks2.Error.DeviceBusy", busy},
         EjectStatus::kBusy,
         false,
         "Unmount " + kBlocks + "mmcblk0p1\n",
         busy},
        {"not authorised",
         {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail", "Unmount",
          "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "Not authorized to perform operation"},
         EjectStatus::kNotAuthorized,
         false,
         "Unmount " + kBlocks + "mmcblk0p1\n",
         "Not authorized"},
        {"other partition of the card mounted",
         {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--block", "mmcblk0p2",
          (Tmp() / "media/OTHER").string(), "SD_Card", "--drive", "SD_Card", "1"},
         EjectStatus::kOtherVolumeMounted,
         false,
         "",
         ""},
        {"mount point unknown to the service",
         {"--block", "sdb1", (Tmp() / "media/OTHER").string(), "Stick", "--drive", "Stick", "1"},
         EjectStatus::kNotFound,
         false,
         "",
         m_card.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_children = std::make_unique<ChildProcesses>();
        fs::remove(Tmp() / "bus");
        fs::remove(Tmp() / "udisks.txt");
        StartBus();
        StartUdisks(c.udisks);
        const char letter = CardLetter();
        ASSERT_NE(letter, 0);
        const pid_t holder = c.status == EjectStatus::kBusy ? HoldFileBelow(m_card) : 0;
        if (holder) {
            ASSERT_TRUE(
                ChildProcesses::WaitUntil([&] { return !platform::detail::HoldersBelow(m_card).empty(); }));
        }

        const platform::EjectOutcome outcome = platform::EjectVolume(letter);
        EXPECT_EQ(outcome.status, c.status) << outcome.detail;
        EXPECT_EQ(outcome.poweredOff, c.poweredOff);
        EXPECT_EQ(Calls(), "ready\nGetManagedObjects /org/freedesktop/UDisks2\n" + c.calls);
        EXPECT_NE(outcome.detail.find(c.detail), std::string::npos) << outcome.detail;
        const std::string holders = holder ? "sleep (PID " + std::to_string(holder) + ")"
                                    : c.status == EjectStatus::kOtherVolumeMounted
                                        ? (Tmp() / "media/OTHER").string()
                                        : "";
        EXPECT_EQ(outcome.holders, holders);
    }
}

TEST_F(EjectSystemTest, WithoutTheDiskServiceNothingIsUnmounted) {
    EXPECT_EQ(platform::EjectVolume(CardLetter()).status, EjectStatus::kNoService); // no bus at all
    StartBus();
    const platform::EjectOutcome outcome = platform::EjectVolume(CardLetter()); // a bus, no udisks2
    EXPECT_EQ(outcome.status, EjectStatus::kNoService);
    EXPECT_NE(outcome.detail.find("ServiceUnknown"), std::string::npos) << outcome.detail;
}

// Refused volumes never reach the disk service: its absence would give kNoService instead.
TEST_F(EjectSystemTest, OnlyARemovableMediumThatHoldsNothingOfTheSystemIsEjected) {
    fs::create_directories(Tmp() / "fixed-folder");
    Declare("H: " + (Tmp() / "fixed-folder").string() + " fixed DATA\n");
    const std::string card = MountLine(30, "179:1", "/dev/mmcblk0p1", m_card.string());
    const std::string fixed = MountLine(31, "8:3", "/dev/sda3", (Tmp() / "media/OTHER").string());
    struct Case {
        const char* name;
        std::string mounts;
        std::string rootSource;
        std::string mountPoint; // of the volume asked for; empty: the letter below
        char letter;
        EjectStatus status;
    };
    const Case cases[] = {
        {"the system's volume", card, "/dev/sda2", "", 'C', EjectStatus::kNotRemovable},
        {"a card whose disk holds /", card, "/dev/mmcblk0p2", m_card.string(), 0, EjectStatus::kNotRemovable},
        {"a fixed disk", card + fixed, "/dev/sda2", (Tmp() / "media/OTHER").string(), 0,
         EjectStatus::kNotRemovable},
        {"a declared fixed folder", card, "/dev/sda2", "", 'H', EjectStatus::kNotRemovable},
        {"no such drive", card, "/dev/sda2", "", 'Q', EjectStatus::kNotFound},
        {"the card", card, "/dev/sda2", m_card.string(), 0, EjectStatus::kNoService},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMounts(c.mounts, c.rootSource);
        char letter = c.letter;
        for (const platform::VolumeInfo& v : platform::ListVolumes())
            letter = v.mountPoint == c.mountPoint ? v.letter : letter;
        ASSERT_NE(letter, 0);
        const platform::EjectOutcome outcome = platform::EjectVolume(letter);
        EXPECT_EQ(outcome.status, c.status) << outcome.detail;
    }
}

TEST_F(EjectSystemTest, AnEjectedDeclaredVolumeIsGoneForEveryoneUntilItsFolderIsMadeAnew) {
    const fs::path card = DeclareCard('E', "card");
    DeclareCard('F', "second");
    WriteFile(card / "NAVI/map.bin", "data");
    platform::MountWatch watch(m_mountInfo);
    watch.Poll();

    const platform::EjectOutcome outcome = platform::EjectVolume('E');
    ASSERT_EQ(outcome.status, EjectStatus::kDone) << outcome.detail;
    EXPECT_TRUE(outcome.poweredOff);
    platform::VolumeInfo info;
    EXPECT_FALSE(platform::FindVolume('E', info));
    EXPECT_EQ(platform::GetDriveType("E:\\"), platform::DriveType::NoRootDir);
    EXPECT_EQ(watch.Poll().removed, std::vector<std::string>{card.string()});
    EXPECT_EQ(ReadFile(card / "NAVI/map.bin"), "data"); // nothing on it was touched
    EXPECT_EQ(platform::EjectVolume('E').status, EjectStatus::kNotFound);

    // A new card in the slot: the folder made anew (while the old one still exists, so that it
    // cannot get the old one's inode number back; the birth time covers that case).
    fs::rename(card, Tmp() / "old-card");
    fs::create_directories(card);
    fs::remove_all(Tmp() / "old-card");
    EXPECT_TRUE(platform::FindVolume('E', info));
    EXPECT_EQ(watch.Poll().added, std::vector<std::string>{card.string()});

    // The same card put back: its mark deleted.
    ASSERT_EQ(platform::EjectVolume('E').status, EjectStatus::kDone);
    EXPECT_FALSE(platform::FindVolume('E', info));
    fs::remove(m_declared + ".ejected");
    EXPECT_TRUE(platform::FindVolume('E', info));

    // Or the declarations written again after the eject (a new demonstration).
    ASSERT_EQ(platform::EjectVolume('E').status, EjectStatus::kDone);
    const std::string declarations = ReadFile(m_declared);
    Declare(declarations);
    fs::last_write_time(m_declared + ".ejected", fs::last_write_time(m_declared) - std::chrono::seconds(1));
    EXPECT_TRUE(platform::FindVolume('E', info));
    // A later eject of another volume does not bring the old mark back.
    ASSERT_EQ(platform::EjectVolume('F').status, EjectStatus::kDone);
    EXPECT_TRUE(platform::FindVolume('E', info));
    EXPECT_FALSE(platform::FindVolume('F', info));
}

TEST_F(EjectSystemTest, ADeclaredVolumeWithAnOpenFileStays) {
    const fs::path card = DeclareCard('E', "card");
    DeclareCard('F', "car");
    const pid_t holder = HoldFileBelow(card);
    ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return !platform::detail::HoldersBelow(card).empty(); }));

    const platform::EjectOutcome outcome = platform::EjectVolume('E');
    EXPECT_EQ(outcome.status, EjectStatus::kBusy);
    EXPECT_EQ(outcome.holders, "sleep (PID " + std::to_string(holder) + ")");
    platform::VolumeInfo info;
    EXPECT_TRUE(platform::FindVolume('E', info));
    // The folder beside it, whose name begins its name, is not held.
    EXPECT_EQ(platform::EjectVolume('F').status, EjectStatus::kDone);
}

} // namespace
