// The decisions of a safe removal without the system: which object udisks2 is asked to unmount and
// which drive to power off, and what its errors mean.
#include "platform/posix/eject/EjectRules.h"
#include "platform/posix/eject/OpenFileHolders.h"

#include <gtest/gtest.h>

namespace {

using platform::EjectStatus;
using platform::detail::PlanUdisksEject;
using platform::detail::UdisksView;

const std::string kBlocks = "/org/freedesktop/UDisks2/block_devices/";
const std::string kDrives = "/org/freedesktop/UDisks2/drives/";

// The card reader's card (two partitions), a USB stick and the system disk.
UdisksView Machine(bool cardCanPowerOff, const std::string& secondPartitionMount) {
    // The paths are close on purpose: NAVI is the start of NAVI2, and a case below asks for NAV,
    // so a match by prefix would pick a wrong volume. The whole-disk object mmcblk0 has no mount
    // point and shares its drive with both partitions. The loop device names "/" as its drive,
    // which stands for having none.
    UdisksView view;
    view.blocks = {
        {kBlocks + "sda2", kDrives + "Disk", {"/"}},
        {kBlocks + "mmcblk0", kDrives + "SD_Card", {}},
        {kBlocks + "mmcblk0p1", kDrives + "SD_Card", {"/media/u/NAVI"}},
        {kBlocks + "mmcblk0p2", kDrives + "SD_Card",
         secondPartitionMount.empty() ? std::vector<std::string>{}
                                      : std::vector<std::string>{secondPartitionMount}},
        {kBlocks + "sdb1", kDrives + "Stick", {"/media/u/NAVI2", "/mnt/again"}},
        {kBlocks + "loop0", "/", {"/media/u/IMAGE"}},
    };
    // The flag says whether the drive can be powered off. The system disk cannot, the stick can,
    // and the card reader depends on the caller.
    view.drives = {
        {kDrives + "Disk", false}, {kDrives + "SD_Card", cardCanPowerOff}, {kDrives + "Stick", true}};
    return view;
}

// The plan is found in two steps: the mount point leads to the block object that carries it, and
// that object leads to its drive. The drive is named for powering off only if it exists, can do it
// and has no other partition mounted. An empty powerOff together with kDone still means a valid
// plan, one that ends after the unmount.
TEST(EjectRulesTest, TheMountedFileSystemIsUnmountedAndItsOwnDrivePoweredOff) {
    struct Case {
        const char* name;
        UdisksView view;
        std::string mountPoint;
        EjectStatus status;
        std::string block;
        std::string powerOff;
        std::string others;
    };
    // With MAPS mounted from the second partition, powering off would take that volume away as
    // well, so the plan refuses and names it in others. The block is filled in even then, whereas
    // an unknown mount point leaves all three texts empty. The stick is found through the second
    // of its two mount points, not just the first.
    const Case cases[] = {
        {.name = "card",
         .view = Machine(true, ""),
         .mountPoint = "/media/u/NAVI",
         .status = EjectStatus::kDone,
         .block = kBlocks + "mmcblk0p1",
         .powerOff = kDrives + "SD_Card",
         .others = ""},
        {.name = "card that cannot power off",
         .view = Machine(false, ""),
         .mountPoint = "/media/u/NAVI",
         .status = EjectStatus::kDone,
         .block = kBlocks + "mmcblk0p1",
         .powerOff = "",
         .others = ""},
        {.name = "second mount point of the stick",
         .view = Machine(true, ""),
         .mountPoint = "/mnt/again",
         .status = EjectStatus::kDone,
         .block = kBlocks + "sdb1",
         .powerOff = kDrives + "Stick",
         .others = ""},
        {.name = "loop device without a drive",
         .view = Machine(true, ""),
         .mountPoint = "/media/u/IMAGE",
         .status = EjectStatus::kDone,
         .block = kBlocks + "loop0",
         .powerOff = "",
         .others = ""},
        {.name = "other partition of the card mounted",
         .view = Machine(true, "/media/u/MAPS"),
         .mountPoint = "/media/u/NAVI",
         .status = EjectStatus::kOtherVolumeMounted,
         .block = kBlocks + "mmcblk0p1",
         .powerOff = "",
         .others = "/media/u/MAPS"},
        {.name = "unknown mount point",
         .view = Machine(true, ""),
         .mountPoint = "/media/u/NAV",
         .status = EjectStatus::kNotFound,
         .block = "",
         .powerOff = "",
         .others = ""},
        {.name = "no objects",
         .view = UdisksView{},
         .mountPoint = "/media/u/NAVI",
         .status = EjectStatus::kNotFound,
         .block = "",
         .powerOff = "",
         .others = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::detail::UdisksPlan plan = PlanUdisksEject(c.view, c.mountPoint);
        EXPECT_EQ(plan.status, c.status);
        EXPECT_EQ(plan.block, c.block);
        EXPECT_EQ(plan.powerOff, c.powerOff);
        EXPECT_EQ(plan.others, c.others);
    }
}

// Errors are grouped by what the caller can do about them. NotMounted counts as done, because the
// volume is already in the state the unmount was meant to reach. The three NotAuthorized forms and
// the bus's AccessDenied give one answer, and a name without a meaning of its own, the empty one
// included, becomes kFailed.
TEST(EjectRulesTest, ErrorsOfTheDiskServiceAndTheBusHaveTheirMeaning) {
    const std::pair<const char*, EjectStatus> cases[] = {
        {"org.freedesktop.UDisks2.Error.DeviceBusy", EjectStatus::kBusy},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", EjectStatus::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", EjectStatus::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorized", EjectStatus::kNotAuthorized},
        {"org.freedesktop.DBus.Error.AccessDenied", EjectStatus::kNotAuthorized},
        {"org.freedesktop.DBus.Error.ServiceUnknown", EjectStatus::kNoService},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", EjectStatus::kNoService},
        {"org.freedesktop.DBus.Error.UnknownObject", EjectStatus::kNotFound},
        {"org.freedesktop.UDisks2.Error.NotMounted", EjectStatus::kDone},
        {"org.freedesktop.UDisks2.Error.Failed", EjectStatus::kFailed},
        {"org.freedesktop.DBus.Error.NoReply", EjectStatus::kFailed},
        {"", EjectStatus::kFailed},
    };
    for (const auto& [name, status] : cases)
        EXPECT_EQ(platform::detail::StatusOfUdisksError(name), status) << name;
}

TEST(EjectRulesTest, HoldersAreNamedWithTheirProcessIdsUpToALimit) {
    using platform::detail::DescribeHolders;
    // No holders give an empty text, not a phrase saying that there are none.
    EXPECT_EQ(DescribeHolders({}), "");
    EXPECT_EQ(DescribeHolders({{17, "bash"}, {4242, "sleep"}}), "bash (PID 17), sleep (PID 4242)");
    // With a limit of 2 the third holder is counted instead of named: 3 - 2 gives "and 1 more".
    // The call above passes no limit and still names both of its holders.
    EXPECT_EQ(DescribeHolders({{1, "a"}, {2, "b"}, {3, "c"}}, 2), "a (PID 1), b (PID 2) and 1 more");
}

} // namespace
