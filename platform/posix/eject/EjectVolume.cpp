// Safe removal: the refusals first, then a simulated card's mark or the disk service's unmount
// and power off.
#include "platform/Eject.h"

#include "EjectRules.h"
#include "OpenFileHolders.h"
#include "UdisksClient.h"
#include "platform/Format.h"
#include "platform/posix/VolumeTable.h"

namespace platform {

namespace {

using detail::UdisksError;

EjectOutcome Outcome(EjectStatus status, std::string text, std::string holders = {}) {
    EjectOutcome out;
    out.status = status;
    out.detail = std::move(text);
    out.holders = std::move(holders);
    return out;
}

// udisks2's refusal of a busy volume does not name the holders; the process table may.
EjectOutcome Busy(const std::string& folder, std::string text) {
    return Outcome(EjectStatus::kBusy, std::move(text),
                   detail::DescribeHolders(detail::HoldersBelow(folder)));
}

// Name and message are joined as "name: message", or the message alone when the error has no bus
// name. A name that maps to kDone becomes kFailed here, because this path reports a step that did
// not succeed; EjectDevice handles the harmless "not mounted" answer before calling it.
EjectOutcome Failure(const UdisksError& error, const VolumeInfo& volume) {
    const EjectStatus status = detail::StatusOfUdisksError(error.name);
    std::string text = (error.name.empty() ? "" : error.name + ": ") + error.message;
    return status == EjectStatus::kBusy
               ? Busy(volume.mountPoint, std::move(text))
               : Outcome(status == EjectStatus::kDone ? EjectStatus::kFailed : status, std::move(text));
}

// Nothing is unmounted for a declared folder, so no kernel check refuses a busy one; the scan for
// holders takes that place and has to precede the mark. While it finds a holder, no mark is
// written and the volume stays present.
EjectOutcome EjectDeclared(const VolumeInfo& volume) {
    const std::vector<detail::FileHolder> holders = detail::HoldersBelow(volume.mountPoint);
    if (!holders.empty())
        return Outcome(EjectStatus::kBusy, "files below " + volume.mountPoint + " are open",
                       detail::DescribeHolders(holders));
    if (detail::VolumeTable::Instance().MarkEjected(volume.letter) != kOk)
        return Outcome(EjectStatus::kFailed, "could not write the ejection mark beside the declarations");
    EjectOutcome out = Outcome(EjectStatus::kDone, "ejected the declared volume " + volume.mountPoint);
    out.poweredOff = true; // a simulated card is gone at once, as a powered-off one
    return out;
}

// The order is connect, read the objects, plan, unmount, power off. The client is local, so its
// connection is closed on each way out.
EjectOutcome EjectDevice(const VolumeInfo& volume) {
    detail::UdisksClient client;
    UdisksError error;
    if (!client.Connect(&error))
        return Outcome(EjectStatus::kNoService, "no system bus: " + error.message);
    detail::UdisksView view;
    if (!client.ReadObjects(&view, &error))
        return Failure(error, volume);
    const detail::UdisksPlan plan = detail::PlanUdisksEject(view, volume.mountPoint);
    if (plan.status == EjectStatus::kNotFound)
        return Outcome(plan.status, "udisks2 knows no file system mounted at " + volume.mountPoint);
    // This is checked before anything is unmounted, so a refusal leaves the volumes of the drive
    // as they were. The holders field carries the neighbours' mount points here, not process
    // names.
    if (plan.status != EjectStatus::kDone)
        return Outcome(plan.status, "other volumes of the drive are mounted", plan.others);
    // "Not mounted" means someone unmounted it first: the power off still follows.
    if (!client.Unmount(plan.block, &error) && detail::StatusOfUdisksError(error.name) != EjectStatus::kDone)
        return Failure(error, volume);
    // The unmount alone counts as success; poweredOff is left at its default so that the caller
    // can tell the two results apart.
    if (plan.powerOff.empty())
        return Outcome(EjectStatus::kDone,
                       "unmounted " + volume.device + "; its drive cannot be powered off");
    // Unmounted, the medium is safe to pull out even when the power off is refused.
    if (!client.PowerOff(plan.powerOff, &error))
        return Outcome(EjectStatus::kDone,
                       "unmounted " + volume.device + "; not powered off: " + error.message);
    // For a real device, poweredOff is set only after both the unmount step and the power off have
    // gone through.
    EjectOutcome out = Outcome(EjectStatus::kDone, "unmounted and powered off " + volume.device);
    out.poweredOff = true;
    return out;
}

} // namespace

// FormatRefusal is asked only about a volume that was found, so it never judges an empty
// VolumeInfo. For an unknown letter the empty refusal does no harm, because DecideEjectRoute tests
// found first.
EjectOutcome EjectVolume(char letter) {
    VolumeInfo volume;
    const bool found = FindVolume(letter, volume);
    const detail::EjectDecision decision =
        detail::DecideEjectRoute(found, volume, found ? FormatRefusal(volume) : "");
    // Only a refusal leaves the switch, and its status and reason become the outcome. There is no
    // default label, so a compiler that checks enum switches can point out a route added later.
    switch (decision.route) {
    case detail::EjectRoute::kDeclared:
        return EjectDeclared(volume);
    case detail::EjectRoute::kUdisks:
        return EjectDevice(volume);
    case detail::EjectRoute::kRefused:
        break;
    }
    return Outcome(decision.status, decision.reason);
}

// The codes are string literals, so the caller must not free them. kFailed, and a value outside
// the enumeration, both end at "failed".
const char* EjectStatusCode(EjectStatus status) {
    switch (status) {
    case EjectStatus::kDone:
        return "done";
    case EjectStatus::kBusy:
        return "busy";
    case EjectStatus::kNotRemovable:
        return "not-removable";
    case EjectStatus::kNotFound:
        return "not-found";
    case EjectStatus::kNotAuthorized:
        return "not-authorized";
    case EjectStatus::kNoService:
        return "no-udisks2";
    case EjectStatus::kOtherVolumeMounted:
        return "other-volume-mounted";
    case EjectStatus::kFailed:
        break;
    }
    return "failed";
}

} // namespace platform
