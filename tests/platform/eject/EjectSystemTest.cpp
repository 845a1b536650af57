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
        // The card is the only mount written here; OTHER is just a folder until a test names it as
        // a mount point.
        SetMounts(MountLine(30, "179:1", "/dev/mmcblk0p1", m_card.string()));
        // The address names a socket that does not exist, so a test that starts no bus finds none,
        // instead of reaching the disk service of the machine it runs on.
        UseSystemBus("unix:path=" + (Tmp() / "no-such-bus").string());
    }
    void TearDown() override {
        // The children go before the base class tears down, because their log, their socket and
        // the files they hold open lie below Tmp().
        m_children.reset();
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        MediaFixture::TearDown();
    }

    static void UseSystemBus(const std::string& address) {
        // The last argument makes setenv replace an existing value; without it StartBus could not
        // override the address that SetUp has set.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
    }
    std::string Log() const { return (Tmp() / "children.log").string(); }
    std::string Calls() const { return ReadFile(Tmp() / "udisks.txt"); }

    // A private bus, made the program's system bus.
    void StartBus() {
        const fs::path socket = Tmp() / "bus";
        m_bus = "unix:path=" + socket.string();
        m_children->Start({"/usr/bin/dbus-daemon", "--session", "--nofork", "--address=" + m_bus}, Log());
        // The socket file appears when the daemon begins to listen. Connecting earlier would fail,
        // so the address is published only after this wait.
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
        // The log path given to Start serves as the held file: sleep keeps it open as its standard
        // error, for 600 seconds, long enough to outlast the checks.
        return m_children->Start({"/bin/sleep", "600"}, (folder / "held.log").string());
    }

    char CardLetter() {
        // The letter is looked up by mount point, so the tests do not depend on how letters are
        // given out. The result is 0 when the card is not listed.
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
    // The first row lists sdb1 ahead of the card, so the card's block device has to be found by
    // its mount point: picking the wrong one would log block_devices/sdb1. In the two rows with
    // empty calls the eject stops after reading the object list: one has a second mounted
    // partition on the same drive, the other no block device with the card's mount point.
    const Case cases[] = {
        {.name = "card that powers off",
         .udisks = {"--block", "sdb1", (Tmp() / "media/OTHER").string(), "Stick", "--block", "mmcblk0p1",
                    m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--drive", "Stick", "1"},
         .status = EjectStatus::kDone,
         .poweredOff = true,
         .calls = "Unmount " + kBlocks + "mmcblk0p1\nPowerOff " + kDrives + "SD_Card\n",
         .detail = "powered off /dev/mmcblk0p1"},
        {.name = "drive that cannot power off",
         .udisks = {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "0"},
         .status = EjectStatus::kDone,
         .poweredOff = false,
         .calls = "Unmount " + kBlocks + "mmcblk0p1\n",
         .detail = "cannot be powered off"},
        {.name = "unmounted already by someone else",
         .udisks = {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail",
                    "Unmount", "org.freedesktop.UDisks2.Error.NotMounted", "not mounted"},
         .status = EjectStatus::kDone,
         .poweredOff = true,
         .calls = "Unmount " + kBlocks + "mmcblk0p1\nPowerOff " + kDrives + "SD_Card\n",
         .detail = ""},
        {.name = "power off refused after the unmount",
         .udisks = {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail",
                    "PowerOff", "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", "not allowed"},
         .status = EjectStatus::kDone,
         .poweredOff = false,
         .calls = "Unmount " + kBlocks + "mmcblk0p1\nPowerOff " + kDrives + "SD_Card\n",
         .detail = "not powered off: not allowed"},
        {.name = "busy",
         .udisks = {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail",
                    "Unmount", "org.freedesktop.UDisks2.Error.DeviceBusy", busy},
         .status = EjectStatus::kBusy,
         .poweredOff = false,
         .calls = "Unmount " + kBlocks + "mmcblk0p1\n",
         .detail = busy},
        {.name = "not authorised",
         .udisks = {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--drive", "SD_Card", "1", "--fail",
                    "Unmount", "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain",
                    "Not authorized to perform operation"},
         .status = EjectStatus::kNotAuthorized,
         .poweredOff = false,
         .calls = "Unmount " + kBlocks + "mmcblk0p1\n",
         .detail = "Not authorized"},
        {.name = "other partition of the card mounted",
         .udisks = {"--block", "mmcblk0p1", m_card.string(), "SD_Card", "--block", "mmcblk0p2",
                    (Tmp() / "media/OTHER").string(), "SD_Card", "--drive", "SD_Card", "1"},
         .status = EjectStatus::kOtherVolumeMounted,
         .poweredOff = false,
         .calls = "",
         .detail = ""},
        {.name = "mount point unknown to the service",
         .udisks = {"--block", "sdb1", (Tmp() / "media/OTHER").string(), "Stick", "--drive", "Stick", "1"},
         .status = EjectStatus::kNotFound,
         .poweredOff = false,
         .calls = "",
         .detail = m_card.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_children = std::make_unique<ChildProcesses>();
        // StartBus waits only for this path to exist, so a socket file left by the previous row
        // would end the wait before the new daemon listens.
        fs::remove(Tmp() / "bus");
        fs::remove(Tmp() / "udisks.txt");
        StartBus();
        StartUdisks(c.udisks);
        const char letter = CardLetter();
        ASSERT_NE(letter, 0);
        const pid_t holder = c.status == EjectStatus::kBusy ? HoldFileBelow(m_card) : 0;
        if (holder) {
            // The new process may not have its file open yet when Start returns, so the eject
            // waits until the holder search can see it.
            ASSERT_TRUE(
                ChildProcesses::WaitUntil([&] { return !platform::detail::HoldersBelow(m_card).empty(); }));
        }

        const platform::EjectOutcome outcome = platform::EjectVolume(letter);
        EXPECT_EQ(outcome.status, c.status) << outcome.detail;
        EXPECT_EQ(outcome.poweredOff, c.poweredOff);
        // The whole log is compared, so an extra call fails as well as a missing one. For the busy
        // row it must end with the Unmount line, which shows that no power off follows a failed
        // unmount.
        EXPECT_EQ(Calls(), "ready\nGetManagedObjects /org/freedesktop/UDisks2\n" + c.calls);
        // An empty expected detail is found at position 0 of any text, so such rows leave the
        // detail unchecked.
        EXPECT_NE(outcome.detail.find(c.detail), std::string::npos) << outcome.detail;
        // The holders field carries two kinds of answer: the process that keeps the card busy, or
        // the mount point of the other volume on the same drive. For the other rows it must be
        // empty.
        const std::string holders = holder ? "sleep (PID " + std::to_string(holder) + ")"
                                    : c.status == EjectStatus::kOtherVolumeMounted
                                        ? (Tmp() / "media/OTHER").string()
                                        : "";
        EXPECT_EQ(outcome.holders, holders);
    }
}

// Covers two ways of having no service: an address nobody listens on, and a running bus on which
// nobody owns the name. Both must end in kNoService.
TEST_F(EjectSystemTest, WithoutTheDiskServiceNothingIsUnmounted) {
    EXPECT_EQ(platform::EjectVolume(CardLetter()).status, EjectStatus::kNoService); // no bus at all
    StartBus();
    const platform::EjectOutcome outcome = platform::EjectVolume(CardLetter()); // a bus, no udisks2
    EXPECT_EQ(outcome.status, EjectStatus::kNoService);
    // ServiceUnknown is part of the bus daemon's own error name for a destination without an
    // owner, so finding it shows that the second attempt did reach the bus.
    EXPECT_NE(outcome.detail.find("ServiceUnknown"), std::string::npos) << outcome.detail;
}

// Refused volumes never reach the disk service: its absence would give kNoService instead.
TEST_F(EjectSystemTest, OnlyARemovableMediumThatHoldsNothingOfTheSystemIsEjected) {
    fs::create_directories(Tmp() / "fixed-folder");
    // This declaration stays in place for all rows, while the mount table is written anew for
    // each.
    Declare("H: " + (Tmp() / "fixed-folder").string() + " fixed DATA\n");
    const std::string card = MountLine(30, "179:1", "/dev/mmcblk0p1", m_card.string());
    const std::string fixed = MountLine(31, "8:3", "/dev/sda3", (Tmp() / "media/OTHER").string());
    struct Case {
        const char* name;
        std::string mounts;
        // The device mounted as /. In the second row it is mmcblk0p2, another partition of the
        // disk that holds the card's mmcblk0p1, so the card has to be refused although / is not on
        // the card's own partition.
        std::string rootSource;
        std::string mountPoint; // of the volume asked for; empty: the letter below
        char letter;
        EjectStatus status;
    };
    // The last row is the counterpart of the refusals: an ordinary card passes the checks and gets
    // as far as the absent service, hence kNoService.
    const Case cases[] = {
        {.name = "the system's volume",
         .mounts = card,
         .rootSource = "/dev/sda2",
         .mountPoint = "",
         .letter = 'C',
         .status = EjectStatus::kNotRemovable},
        {.name = "a card whose disk holds /",
         .mounts = card,
         .rootSource = "/dev/mmcblk0p2",
         .mountPoint = m_card.string(),
         .letter = 0,
         .status = EjectStatus::kNotRemovable},
        {.name = "a fixed disk",
         .mounts = card + fixed,
         .rootSource = "/dev/sda2",
         .mountPoint = (Tmp() / "media/OTHER").string(),
         .letter = 0,
         .status = EjectStatus::kNotRemovable},
        {.name = "a declared fixed folder",
         .mounts = card,
         .rootSource = "/dev/sda2",
         .mountPoint = "",
         .letter = 'H',
         .status = EjectStatus::kNotRemovable},
        {.name = "no such drive",
         .mounts = card,
         .rootSource = "/dev/sda2",
         .mountPoint = "",
         .letter = 'Q',
         .status = EjectStatus::kNotFound},
        {.name = "the card",
         .mounts = card,
         .rootSource = "/dev/sda2",
         .mountPoint = m_card.string(),
         .letter = 0,
         .status = EjectStatus::kNoService},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetMounts(c.mounts, c.rootSource);
        char letter = c.letter;
        // A volume with the row's mount point supplies its letter, and otherwise the row's own
        // letter stays. The card rows start from 0 and take the letter listed for m_card, while
        // the 'Q' row keeps a letter that belongs to no volume.
        for (const platform::VolumeInfo& v : platform::ListVolumes())
            letter = v.mountPoint == c.mountPoint ? v.letter : letter;
        // Still 0 here means that the row's mount point was not listed, so the refusal under test
        // would never be tried.
        ASSERT_NE(letter, 0);
        const platform::EjectOutcome outcome = platform::EjectVolume(letter);
        EXPECT_EQ(outcome.status, c.status) << outcome.detail;
    }
}

// Follows one declared volume through an eject and three ways back: a new folder, a deleted mark
// and newer declarations. Each way starts from a fresh eject, so none can pass on the effect of
// the one before.
TEST_F(EjectSystemTest, AnEjectedDeclaredVolumeIsGoneForEveryoneUntilItsFolderIsMadeAnew) {
    const fs::path card = DeclareCard('E', "card");
    DeclareCard('F', "second");
    WriteFile(card / "NAVI/map.bin", "data");
    platform::MountWatch watch(m_mountInfo);
    // The first poll takes in the volumes present now; without it the later polls would have no
    // earlier state to report a removal against.
    watch.Poll();

    const platform::EjectOutcome outcome = platform::EjectVolume('E');
    ASSERT_EQ(outcome.status, EjectStatus::kDone) << outcome.detail;
    EXPECT_TRUE(outcome.poweredOff);
    platform::VolumeInfo info;
    EXPECT_FALSE(platform::FindVolume('E', info));
    EXPECT_EQ(platform::GetDriveType("E:\\"), platform::DriveType::NoRootDir);
    // The folder is still on disk at this point, so the watch has to report the removal because of
    // the eject and not because a path is missing.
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
    // The eject is remembered in a file beside the declarations, not in the process, so deleting
    // that file is enough to bring the volume back.
    fs::remove(m_declared + ".ejected");
    EXPECT_TRUE(platform::FindVolume('E', info));

    // Or the declarations written again after the eject (a new demonstration).
    ASSERT_EQ(platform::EjectVolume('E').status, EjectStatus::kDone);
    const std::string declarations = ReadFile(m_declared);
    Declare(declarations);
    // The mark is set one second older than the declarations. Both files were written moments
    // apart, and equal or coarse time stamps could otherwise leave it open which is newer.
    fs::last_write_time(m_declared + ".ejected", fs::last_write_time(m_declared) - std::chrono::seconds(1));
    EXPECT_TRUE(platform::FindVolume('E', info));
    // A later eject of another volume does not bring the old mark back.
    ASSERT_EQ(platform::EjectVolume('F').status, EjectStatus::kDone);
    // Ejecting F: writes a fresh mark, newer than the declarations. E: must stay visible, so its
    // outdated entry must not become valid again with the new time.
    EXPECT_TRUE(platform::FindVolume('E', info));
    EXPECT_FALSE(platform::FindVolume('F', info));
}

TEST_F(EjectSystemTest, ADeclaredVolumeWithAnOpenFileStays) {
    const fs::path card = DeclareCard('E', "card");
    // The name "car" is chosen because ".../card/held.log" begins with ".../car" as text. A holder
    // search that compared bare prefixes would call F: busy too.
    DeclareCard('F', "car");
    const pid_t holder = HoldFileBelow(card);
    ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return !platform::detail::HoldersBelow(card).empty(); }));

    const platform::EjectOutcome outcome = platform::EjectVolume('E');
    EXPECT_EQ(outcome.status, EjectStatus::kBusy);
    EXPECT_EQ(outcome.holders, "sleep (PID " + std::to_string(holder) + ")");
    platform::VolumeInfo info;
    // A refused eject must leave no mark behind, or the volume would vanish while a process still
    // has a file open on it.
    EXPECT_TRUE(platform::FindVolume('E', info));
    // The folder beside it, whose name begins its name, is not held.
    EXPECT_EQ(platform::EjectVolume('F').status, EjectStatus::kDone);
}

} // namespace
