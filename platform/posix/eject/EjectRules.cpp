/*
 * Decides how a volume may be ejected purely from values handed in, making no system or bus call.
 * The route is chosen first. For a real device, a plan is then worked out from the block and drive
 * lists: what to unmount, which mounted neighbours forbid it, and whether a power off can follow.
 * Error names met while carrying out the plan are turned into statuses by exact match.
 */
#include "EjectRules.h"

#include <algorithm>

namespace platform::detail {

namespace {

// The comparison is by exact text, so "/media/a/" would not match "/media/a".
bool Mounts(const UdisksBlock& block, const std::string& mountPoint) {
    return std::find(block.mountPoints.begin(), block.mountPoints.end(), mountPoint) !=
           block.mountPoints.end();
}

bool CanPowerOff(const UdisksView& view, const std::string& drive) {
    for (const UdisksDrive& d : view.drives) {
        if (d.object == drive)
            return d.canPowerOff;
    }
    return false;
}

} // namespace

// The found test must come first, because volume holds nothing useful without it. kDone in the
// last case only means that nothing was refused; the ejection is still to be done.
EjectDecision DecideEjectRoute(bool found, const VolumeInfo& volume, const std::string& refusal) {
    if (!found)
        return {EjectRoute::kRefused, EjectStatus::kNotFound, "no such drive"};
    if (!refusal.empty())
        return {EjectRoute::kRefused, EjectStatus::kNotRemovable, refusal};
    return {volume.declared ? EjectRoute::kDeclared : EjectRoute::kUdisks, EjectStatus::kDone, {}};
}

UdisksPlan PlanUdisksEject(const UdisksView& view, const std::string& mountPoint) {
    UdisksPlan plan;
    const UdisksBlock* target = nullptr;
    // The first matching block wins: once target is set, later matches leave it alone.
    for (const UdisksBlock& b : view.blocks)
        target = !target && Mounts(b, mountPoint) ? &b : target;
    if (!target) {
        plan.status = EjectStatus::kNotFound;
        return plan;
    }
    plan.block = target->object;
    // Blocks without a drive share the path "/"; treating that as a drive would make unrelated
    // ones count as neighbours.
    const bool hasDrive = !target->drive.empty() && target->drive != "/";
    for (const UdisksBlock& b : view.blocks) {
        if (!hasDrive || &b == target || b.drive != target->drive)
            continue;
        // A neighbour mounted at /media/b and /media/c gives "/media/b, /media/c". Further mount
        // points of the target itself are not listed.
        for (const std::string& m : b.mountPoints)
            plan.others += (plan.others.empty() ? "" : ", ") + m;
    }
    // powerOff stays empty when neighbours are mounted, since cutting the power would take them
    // away too.
    if (!plan.others.empty())
        plan.status = EjectStatus::kOtherVolumeMounted;
    else if (hasDrive && CanPowerOff(view, target->drive))
        plan.powerOff = target->drive;
    return plan;
}

EjectStatus StatusOfUdisksError(std::string_view errorName) {
    struct Row {
        std::string_view name;
        EjectStatus status;
    };
    static constexpr Row kRows[] = {
        {"org.freedesktop.UDisks2.Error.DeviceBusy", EjectStatus::kBusy},
        {"org.freedesktop.UDisks2.Error.NotMounted", EjectStatus::kDone},
        {"org.freedesktop.UDisks2.Error.NotAuthorized", EjectStatus::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", EjectStatus::kNotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", EjectStatus::kNotAuthorized},
        {"org.freedesktop.DBus.Error.AccessDenied", EjectStatus::kNotAuthorized},
        {"org.freedesktop.DBus.Error.ServiceUnknown", EjectStatus::kNoService},
        {"org.freedesktop.DBus.Error.NameHasNoOwner", EjectStatus::kNoService},
        {"org.freedesktop.DBus.Error.Spawn.ServiceNotFound", EjectStatus::kNoService},
        {"org.freedesktop.DBus.Error.UnknownObject", EjectStatus::kNotFound},
        {"org.freedesktop.DBus.Error.UnknownMethod", EjectStatus::kNotFound},
    };
    for (const Row& row : kRows) {
        if (row.name == errorName)
            return row.status;
    }
    return EjectStatus::kFailed;
}

} // namespace platform::detail
