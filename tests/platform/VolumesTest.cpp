// The drive-letter table against fixture mount tables, sysfs trees and declarations.
#include "platform/Volumes.h"
#include "TestSupport.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using platform_test::TempFolder;
using platform_test::WriteFile;

namespace {

// A machine with: sda (fixed, holds "/"), sdb (removable flag), sdc (fixed), mmcblk0 (SD card),
// sdd (a USB hard disk: on a USB bus, no removable flag), sde (a USB stick: removable flag), sr0
// (optical).
class VolumeFixture : public ::testing::Test {
  protected:
    // Builds the fake sysfs tree, device folder and empty declaration file first and hands the
    // paths to the platform layer last. The disks differ on purpose in bus and flag: sdd and sde
    // both hang off USB but only sde has the flag, while sdb has it on an ATA path. A wrong rule
    // for removable drives therefore gives a wrong type in at least one case.
    void SetUp() override {
        AddDisk("8:0", "sda", "8:2", "sda2", "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0", false);
        AddDisk("8:16", "sdb", "8:17", "sdb1", "pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0",
                true);
        AddDisk("8:32", "sdc", "8:33", "sdc1", "pci0000:00/0000:00:17.0/ata3/host2/target2:0:0/2:0:0:0",
                false);
        // The flag is false here although the tests expect an SD card to be removable, so the type
        // has to come from something other than the flag.
        AddDisk("179:0", "mmcblk0", "179:1", "mmcblk0p1", "platform/sdhci/mmc_host/mmc0/mmc0:0001", false);
        AddDisk("8:48", "sdd", "8:49", "sdd1",
                "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0", false);
        AddDisk("8:64", "sde", "8:65", "sde1",
                "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0", true);
        fs::create_directories(m_tmp / "dev/disk/by-label");
        WriteFile(m_tmp / "dev/sdb1", "");
        // The label link spells the blank as \x20, the way udev names such links, and the test
        // expects it back as "NAVI CARD". The relative target climbs from by-label through disk to
        // dev, where the empty sdb1 file stands in for the device node.
        fs::create_symlink("../../sdb1", m_tmp / "dev/disk/by-label/NAVI\\x20CARD");
        m_sources.mountInfoPath = m_tmp / "mountinfo";
        m_sources.sysfsRoot = m_tmp / "sys";
        m_sources.declaredPath = m_tmp / "volumes";
        m_sources.devRoot = m_tmp / "dev";
        WriteFile(m_sources.declaredPath, "");
        platform::SetVolumeSources(m_sources);
    }
    // The volume sources are shared by the whole test program and m_tmp is deleted with the
    // fixture, so without this a later test would look into a folder that is gone.
    void TearDown() override { platform_test::RestoreTestVolumes(); }

    // Mirrors the kernel's layout: the partition's folder lies inside its disk's folder, and
    // sys/dev/block has one link by number to each. For sdb, 8:17 leads to .../block/sdb/sdb1, and
    // the removable file is one level up in .../block/sdb. The partition file marks the inner
    // folder as a partition; the flag exists only at the disk.
    void AddDisk(const std::string& diskNumbers, const std::string& disk, const std::string& partNumbers,
                 const std::string& part, const std::string& busPath, bool removableFlag) {
        const std::string diskDir = m_tmp / ("sys/devices/" + busPath + "/block/" + disk);
        fs::create_directories(diskDir + "/" + part);
        WriteFile(diskDir + "/removable", removableFlag ? "1\n" : "0\n");
        WriteFile(diskDir + "/" + part + "/partition", "1\n");
        fs::create_directories(m_tmp / "sys/dev/block");
        fs::create_directory_symlink(diskDir, m_tmp / ("sys/dev/block/" + diskNumbers));
        fs::create_directory_symlink(diskDir + "/" + part, m_tmp / ("sys/dev/block/" + partNumbers));
    }

    // A mountinfo line mounting `source` (numbers, type) at a folder below the fixture.
    std::string Mount(int id, const std::string& numbers, const std::string& root,
                      const std::string& escapedPoint, const std::string& type, const std::string& source) {
        // With id 30, numbers 8:17, root "/", point "/card", type vfat and source /dev/sdb1 this
        // gives "30 22 8:17 / <tmp>/card rw,relatime shared:30 - vfat /dev/sdb1 rw". The 22 is the
        // parent mount, the id of the "/" line in SetMounts. The options appear twice: those of
        // the mount before the dash and those of the file system at the end.
        return std::to_string(id) + " 22 " + numbers + " " + root + " " + m_tmp.Str() + escapedPoint +
               " rw,relatime shared:" + std::to_string(id) + " - " + type + " " + source + " rw\n";
    }

    // Replaces the whole table rather than adding to it, so a mount left out of the next call
    // counts as unmounted. The "/" line is put in front each time, which is why C is taken in
    // every test and the first other volume gets D.
    void SetMounts(const std::string& lines) {
        WriteFile(m_sources.mountInfoPath, "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n" + lines);
    }

    // Takes a new listing on each call, so the tests also use it to let the letter table notice a
    // change. The result is a copy: asking for an absent mount point with [] gives a zero
    // character, which matches no expected letter.
    std::map<std::string, char> LettersByMountPoint() {
        std::map<std::string, char> out;
        for (const platform::VolumeInfo& v : platform::ListVolumes())
            out[v.mountPoint] = v.letter;
        return out;
    }

    TempFolder m_tmp;
    platform::VolumeSources m_sources;
};

// Thirteen mounts are added to "/" and six volumes must come out. Eight are left out: proc, tmpfs,
// devpts, cgroup2, the two binds, the squashfs loop and the overlay. The other five take D to H in
// the order of the table, behind "/" at C.
TEST_F(VolumeFixture, LettersTypesAndSkippedMounts) {
    // Of the added mount points, this is the one that gets a real folder. So D can report its free
    // space below, while E is listed from the table but answers kNotReady when its label is asked
    // for.
    fs::create_directories(m_tmp / "media/NAVI CARD");
    // The mount table writes a blank in a path as octal \040; the listing has to turn it back,
    // since the folder on disk and the expected mount point contain a real blank.
    SetMounts(Mount(23, "0:5", "/", "/proc", "proc", "proc") +
              Mount(24, "0:21", "/", "/run", "tmpfs", "tmpfs") +
              Mount(25, "0:22", "/", "/pts", "devpts", "devpts") +
              Mount(26, "0:23", "/", "/cgroup", "cgroup2", "cgroup2") +
              Mount(30, "8:17", "/", "/media/NAVI\\040CARD", "vfat", "/dev/sdb1") +
              Mount(31, "8:33", "/", "/data", "ext4", "/dev/sdc1") +
              Mount(32, "179:1", "/", "/sd", "vfat", "/dev/mmcblk0p1") +
              Mount(33, "8:2", "/home/shared", "/srv", "ext4", "/dev/sda2") + // bind of "/"'s disk
              Mount(34, "8:17", "/sub", "/bind", "vfat", "/dev/sdb1") +       // bind of the card
              Mount(35, "7:0", "/", "/snap/core", "squashfs", "/dev/loop0") +
              Mount(36, "0:40", "/", "/merged", "overlay", "overlay") +
              Mount(37, "8:49", "/", "/usbdisk", "ext4", "/dev/sdd1") +
              Mount(38, "11:0", "/", "/cdrom", "iso9660", "/dev/sr0"));

    struct Expected {
        char letter;
        std::string mountPoint;
        platform::DriveType type;
    };
    const Expected expected[] = {
        {.letter = 'C', .mountPoint = "/", .type = platform::DriveType::Fixed},
        {.letter = 'D',
         .mountPoint = m_tmp / "media/NAVI CARD",
         .type = platform::DriveType::Removable}, // removable flag
        {.letter = 'E', .mountPoint = m_tmp / "data", .type = platform::DriveType::Fixed},
        {.letter = 'F', .mountPoint = m_tmp / "sd", .type = platform::DriveType::Removable}, // mmcblk
        {.letter = 'G',
         .mountPoint = m_tmp / "usbdisk",
         .type = platform::DriveType::Fixed}, // a USB hard disk
        {.letter = 'H', .mountPoint = m_tmp / "cdrom", .type = platform::DriveType::CdRom},
    };
    const std::vector<platform::VolumeInfo> volumes = platform::ListVolumes();
    // Stops here on a wrong count, because the loop below indexes both lists with the same i.
    ASSERT_EQ(volumes.size(), std::size(expected));
    for (size_t i = 0; i < volumes.size(); ++i) {
        SCOPED_TRACE(expected[i].letter);
        EXPECT_EQ(volumes[i].letter, expected[i].letter);
        EXPECT_EQ(volumes[i].mountPoint, expected[i].mountPoint);
        EXPECT_EQ(volumes[i].type, expected[i].type);
        EXPECT_EQ(platform::GetDriveType(std::string(1, expected[i].letter) + ":\\"), expected[i].type);
    }
    EXPECT_EQ(platform::GetDriveType("Q:\\"), platform::DriveType::NoRootDir);

    std::string label;
    EXPECT_EQ(platform::GetVolumeLabel("D:\\", label), platform::kOk);
    EXPECT_EQ(label, "NAVI CARD");
    EXPECT_EQ(platform::GetVolumeLabel("E:", label), platform::kNotReady); // mount point is gone
    platform::FreeSpace space;
    EXPECT_EQ(platform::GetFreeSpace("D:\\", space), platform::kOk);
    EXPECT_GT(space.total, 0u);
    // The real file system below the temporary folder answers here, so its figures can only be
    // compared with each other, not with fixed numbers.
    EXPECT_LE(space.available, space.total);
    EXPECT_NE(platform::GetFreeSpace("Q:\\", space), platform::kOk);
}

// Removable means the kernel's removable flag or an SD/MMC card: the bus a disk hangs off says
// nothing (a USB hard disk is a fixed drive, never formatted or cleared).
TEST_F(VolumeFixture, RemovableIsTheFlagOrAnSdCardWhateverTheBus) {
    const struct {
        const char* what;
        const char* numbers;
        const char* source;
        platform::DriveType type;
    } cases[] = {
        {.what = "SD card in a reader",
         .numbers = "179:1",
         .source = "/dev/mmcblk0p1",
         .type = platform::DriveType::Removable},
        {.what = "USB stick with the flag",
         .numbers = "8:65",
         .source = "/dev/sde1",
         .type = platform::DriveType::Removable},
        {.what = "USB hard disk without it",
         .numbers = "8:49",
         .source = "/dev/sdd1",
         .type = platform::DriveType::Fixed},
        {.what = "internal disk with the flag",
         .numbers = "8:17",
         .source = "/dev/sdb1",
         .type = platform::DriveType::Removable},
        {.what = "internal disk",
         .numbers = "8:33",
         .source = "/dev/sdc1",
         .type = platform::DriveType::Fixed},
    };
    for (const auto& c : cases) {
        // Each round mounts a single disk at the same folder. The disk of the round before is gone
        // from the table, so its letter is free again and the new one gets D.
        SCOPED_TRACE(c.what);
        fs::create_directories(m_tmp / "mnt");
        SetMounts(Mount(40, c.numbers, "/", "/mnt", "vfat", c.source));
        // Makes sure that D is the disk of this case before its type is asked for; otherwise the
        // type could belong to nothing or to another mount.
        ASSERT_EQ(LettersByMountPoint()[m_tmp / "mnt"], 'D');
        EXPECT_EQ(platform::GetDriveType("D:\\"), c.type);
    }
}

// The identity of a volume tells a card swapped for another at the same letter.
TEST_F(VolumeFixture, IdentityChangesWhenAnotherVolumeTakesTheLetter) {
    fs::create_directories(m_tmp / "card");
    fs::create_directories(m_tmp / "other");
    // A declaration gives the letter, the folder, the type and the label. The second one below
    // differs from this in the folder alone, so letter, type and label cannot be what tells the
    // two volumes apart.
    WriteFile(m_sources.declaredPath, "E: " + (m_tmp / "card") + " removable NAVI\n");
    platform::VolumeIdentity first, again, swapped;
    ASSERT_EQ(platform::GetVolumeIdentity("E:\\", first), platform::kOk);
    // Asked without the backslash, the same drive must give an equal identity; a difference here
    // would look like a swapped card.
    ASSERT_EQ(platform::GetVolumeIdentity("E:", again), platform::kOk);
    EXPECT_EQ(first, again);
    EXPECT_TRUE(first.declared);
    WriteFile(m_sources.declaredPath, "E: " + (m_tmp / "other") + " removable NAVI\n");
    ASSERT_EQ(platform::GetVolumeIdentity("E:\\", swapped), platform::kOk);
    EXPECT_NE(first, swapped);
    EXPECT_EQ(platform::GetVolumeIdentity("Q:\\", swapped), platform::kPathNotFound);
}

// A card whose write-protect switch is on is mounted read-only: by its own options or its file
// system's.
TEST_F(VolumeFixture, ReadOnlyMountsAreSeen) {
    const std::string rw = Mount(30, "8:17", "/", "/rw", "vfat", "/dev/sdb1");
    std::string ro = Mount(31, "8:33", "/", "/ro", "vfat", "/dev/sdc1");
    // Changes the first of the two option fields, the mount's own: "rw,relatime" has 11
    // characters. The file system's options at the end of the line stay rw.
    ro.replace(ro.find("rw,relatime"), 11, "ro,relatime");
    std::string superRo = Mount(32, "8:49", "/", "/super", "vfat", "/dev/sdd1");
    // The opposite case: searching from the end finds the file system's options, so the four
    // characters " rw\n" there become read-only while the mount's own field still says rw. Either
    // field alone has to be enough.
    superRo.replace(superRo.rfind(" rw\n"), 4, " ro,fmask=0022\n");
    SetMounts(rw + ro + superRo);
    std::map<std::string, bool> readOnly;
    for (const platform::VolumeInfo& v : platform::ListVolumes())
        readOnly[v.mountPoint] = v.readOnly;
    // at() throws if a mount is missing from the listing, so a skipped volume cannot pass as
    // writable.
    EXPECT_FALSE(readOnly.at(m_tmp / "rw"));
    EXPECT_TRUE(readOnly.at(m_tmp / "ro"));
    EXPECT_TRUE(readOnly.at(m_tmp / "super"));
}

// The letter table has a memory across listings. The steps depend on one another: D, E and F are
// handed out, D falls free, a new disk takes it, and the returning card has to move on to G.
TEST_F(VolumeFixture, LettersStayWhileMountedAndAreFreedAfter) {
    const std::string card = Mount(30, "8:17", "/", "/card", "vfat", "/dev/sdb1");
    const std::string data = Mount(31, "8:33", "/", "/data", "ext4", "/dev/sdc1");
    const std::string sd = Mount(32, "179:1", "/", "/sd", "vfat", "/dev/mmcblk0p1");
    SetMounts(card + data + sd);
    auto letters = LettersByMountPoint();
    EXPECT_EQ(letters[m_tmp / "card"], 'D');
    EXPECT_EQ(letters[m_tmp / "sd"], 'F');

    // Leaves a gap at D. If letters were dealt out anew from the table each time, data would slide
    // to D and sd to E.
    SetMounts(data + sd); // the card is pulled: the others keep their letters
    letters = LettersByMountPoint();
    EXPECT_EQ(letters.count(m_tmp / "card"), 0u);
    EXPECT_EQ(letters[m_tmp / "data"], 'E');
    EXPECT_EQ(letters[m_tmp / "sd"], 'F');

    const std::string usb = Mount(37, "8:49", "/", "/usbdisk", "ext4", "/dev/sdd1");
    SetMounts(data + sd + usb); // a new stick takes the lowest free letter
    EXPECT_EQ(LettersByMountPoint()[m_tmp / "usbdisk"], 'D');
    SetMounts(data + usb + sd + card); // order in the table changes nothing; the card comes back
    letters = LettersByMountPoint();
    EXPECT_EQ(letters[m_tmp / "data"], 'E');
    EXPECT_EQ(letters[m_tmp / "sd"], 'F');
    EXPECT_EQ(letters[m_tmp / "usbdisk"], 'D');
    // The card had D at first, but the USB disk holds it now. A mounted volume is not moved for a
    // returning one, so the card gets the lowest free letter after D, E and F.
    EXPECT_EQ(letters[m_tmp / "card"], 'G');

    platform::ResetDriveLetters();
    // With the memory cleared, the letters follow the table order again: data is the first line
    // behind "/" and gets D instead of E.
    EXPECT_EQ(LettersByMountPoint()[m_tmp / "data"], 'D');
}

// udisks2 mounts a freshly formatted card at a new place (/media/USER/<label or UUID>): the card
// stays the drive it was, even when a stick arrives at the same moment.
TEST_F(VolumeFixture, ADeviceMountedAgainElsewhereKeepsItsLetter) {
    const std::string data = Mount(31, "8:33", "/", "/data", "ext4", "/dev/sdc1");
    SetMounts(data + Mount(30, "8:17", "/", "/media/old", "vfat", "/dev/sdb1"));
    ASSERT_EQ(LettersByMountPoint()[m_tmp / "media/old"], 'E');
    SetMounts(data); // unmounted for the format
    // This listing is a needed step and not just a check: it lets the letter table see the state
    // without the card before the card appears at its new place.
    EXPECT_EQ(LettersByMountPoint().count(m_tmp / "media/old"), 0u);
    fs::create_directories(m_tmp / "media/NEW");
    // The stick stands before the card in the table and would get E, the lowest free letter, if
    // letters went by order alone. The card is known by its device and not by its mount point, so
    // E stays with it and the stick gets F.
    SetMounts(data + Mount(38, "8:49", "/", "/stick", "vfat", "/dev/sdd1") +
              Mount(39, "8:17", "/", "/media/NEW", "vfat", "/dev/sdb1"));
    const auto letters = LettersByMountPoint();
    EXPECT_EQ(letters.at(m_tmp / "media/NEW"), 'E');
    EXPECT_EQ(letters.at(m_tmp / "stick"), 'F');
}

TEST_F(VolumeFixture, DeclaredVolumesTakeTheirLetterWhileTheirFolderExists) {
    SetMounts(Mount(31, "8:33", "/", "/data", "ext4", "/dev/sdc1"));
    EXPECT_EQ(LettersByMountPoint()[m_tmp / "data"], 'D');
    // The folder "card" is relative and is found beside the declaration file, in m_tmp. Quotes
    // hold a path or label with blanks together, and 1M limits the size that the volume reports.
    // Two lines have to be refused without spoiling the others: C belongs to "/", and bogus-type
    // is no known type.
    WriteFile(m_sources.declaredPath, "# simulated media\n"
                                      "D: card removable NAVI 1M\n"
                                      "F: \"" +
                                          (m_tmp / "big disk") +
                                          "\" fixed \"BIG ONE\"\n"
                                          "C: /etc fixed NO\n"
                                          "G: /x bogus-type\n");
    EXPECT_EQ(LettersByMountPoint().count(m_tmp / "card"), 0u); // not inserted yet
    // Creating the folder is what inserts the simulated card; neither the declarations nor the
    // mount table change between the two listings.
    fs::create_directories(m_tmp / "card/NAVI");
    fs::create_directories(m_tmp / "big disk");
    const auto letters = LettersByMountPoint();
    EXPECT_EQ(letters.at(m_tmp / "card"), 'D');
    EXPECT_EQ(letters.at(m_tmp / "data"), 'E'); // moved away from the declared letter
    EXPECT_EQ(letters.at(m_tmp / "big disk"), 'F');
    EXPECT_EQ(letters.size(), 4u); // C, D, E, F: the C: and bogus lines are refused

    platform::VolumeInfo info;
    // A lower-case letter finds the same drive.
    ASSERT_TRUE(platform::FindVolume('d', info));
    EXPECT_TRUE(info.declared);
    EXPECT_EQ(platform::GetDriveType("D:\\"), platform::DriveType::Removable);
    EXPECT_EQ(platform::GetDriveType("F:\\"), platform::DriveType::Fixed);

    // The map file takes 300 KiB of the declared 1 MiB: 1024 - 300 leaves 724 KiB. The figures
    // come from the declared size and the files in the folder, not from the real disk below it.
    WriteFile(m_tmp / "card/NAVI/map.dat", std::string(300 * 1024, 'm'));
    platform::FreeSpace space;
    ASSERT_EQ(platform::GetFreeSpace("D:\\", space), platform::kOk);
    EXPECT_EQ(space.total, 1024u * 1024u);
    EXPECT_EQ(space.available, 724u * 1024u);
    EXPECT_EQ(space.totalFree, 724u * 1024u);

    std::string label;
    EXPECT_EQ(platform::GetVolumeLabel("F:\\", label), platform::kOk);
    EXPECT_EQ(label, "BIG ONE");
    // D was declared with the label NAVI. An empty label is a value of its own, so reading it back
    // must not fall back to the declared one.
    EXPECT_EQ(platform::SetVolumeLabel("D:\\", ""), platform::kOk);
    EXPECT_EQ(platform::GetVolumeLabel("D:\\", label), platform::kOk);
    EXPECT_EQ(label, "");
    platform::ResetDriveLetters(); // as another process sees it: the new label is kept on disk
    ASSERT_TRUE(platform::FindVolume('D', info));
    EXPECT_EQ(platform::GetVolumeLabel("D:\\", label), platform::kOk);
    EXPECT_EQ(label, "");
    EXPECT_EQ(platform::GetVolumeLabel("F:\\", label), platform::kOk);
    EXPECT_EQ(label, "BIG ONE");
    // E is the mounted data partition and not a declared volume, so its label cannot be set this
    // way.
    EXPECT_EQ(platform::SetVolumeLabel("E:\\", "X"), platform::kNotSupported);

    // The drive root stands for the volume's folder and the separators are swapped; the next line
    // goes the opposite way and must give the same path back.
    EXPECT_EQ(platform::ToNativePath("D:\\NAVI\\map.dat"), m_tmp / "card/NAVI/map.dat");
    EXPECT_EQ(platform::ToProgramPath(m_tmp / "card/NAVI/map.dat"), "D:\\NAVI\\map.dat");
    EXPECT_EQ(platform::DriveRootOf(m_tmp / "card/NAVI"), "D:\\");
    // Neither data nor x exists on disk in this test, so the drive is found by comparing the path
    // with the mount points.
    EXPECT_EQ(platform::DriveRootOf(m_tmp / "data/x"), "E:\\");

    // Deleting the folder pulls the card although its declaration stays in the file, so D has to
    // vanish without any change to the sources.
    fs::remove_all(m_tmp / "card"); // the card is pulled
    EXPECT_FALSE(platform::FindVolume('D', info));
    EXPECT_EQ(platform::GetDriveType("D:\\"), platform::DriveType::NoRootDir);
}

} // namespace
