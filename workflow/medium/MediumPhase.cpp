/*
 * Checks a medium, prepares it and copies the update onto it. RefusalBeforePreparing only asks the
 * probes; PrepareMedium is the step that formats or clears, so it must come after the checks.
 * RunMediumPhase chains checks, preparation and copy, and stops at the first refusal or interrupt.
 */
#include "workflow/medium/MediumPhase.h"

#include "base/DebugLog.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaClear.h"
#include "platform/Volumes.h"
#include "workflow/medium/MediumOutcome.h"

namespace workflow {
namespace {

// The room clearing would leave: the free space plus what the old update's folders hold. A medium
// whose free space cannot be read is left to the clearing, which tells the user.
bool RoomAfterClearing(const media::Medium& medium, uint64_t bytes) {
    platform::FreeSpace space;
    if (platform::GetFreeSpace(medium.root, space) != platform::kOk)
        return true;
    uint64_t reclaimable = 0;
    for (const std::string& path : media::UpdatePathsOnMedium(medium.root))
        media::DirectorySize(path, reclaimable);
    // With 2 GB free and 6 GB in the old folders, an update of 8 GB fits and one of 9 GB does not.
    return space.available + reclaimable >= bytes;
}

} // namespace

MediumProbes RealProbes(std::string downloadFolder) {
    MediumProbes probes;
    // The folder is fixed when the probe is made; a later change of the download folder does not
    // reach it.
    probes.holdsDownloadFolder = [folder = std::move(downloadFolder)](const media::Medium& medium) {
        return media::MediumHoldsPath(medium, folder);
    };
    probes.sameMedium = [](const media::Medium& medium) { return media::SameMedium(medium); };
    probes.writeProtected = [](const media::Medium& medium) { return media::WriteProtected(medium); };
    probes.roomAfterClearing = RoomAfterClearing;
    return probes;
}

bool HasRoomFor(const MediumJob& job, const MediumProbes& probes) {
    switch (job.preparation) {
    case Preparation::kFormat: // a format frees the whole medium: what it cannot hold then, it never will
        return job.medium.totalBytes >= job.bytes;
    case Preparation::kClear:
        // Without a probe the room is taken as enough.
        return !probes.roomAfterClearing || probes.roomAfterClearing(job.medium, job.bytes);
    case Preparation::kNone: // the copy writes over what is there: only the copy itself can tell
        return true;
    }
    return true;
}

app::FailureReason RefusalBeforePreparing(const MediumJob& job, const MediumProbes& probes) {
    // An empty probe answers no, which here means no objection.
    const auto says = [&job](const std::function<bool(const media::Medium&)>& probe) {
        return probe && probe(job.medium);
    };
    // Without a preparation nothing is erased, so the source may lie on the medium itself.
    if (job.preparation != Preparation::kNone && says(probes.holdsDownloadFolder))
        return app::FailureReason::kDownloadFolderOnMedium;
    // Here a "no" refuses, so says() does not fit: it would turn an empty probe into a changed
    // medium.
    if (probes.sameMedium && !probes.sameMedium(job.medium))
        return app::FailureReason::kMediumChanged;
    if (says(probes.writeProtected))
        return app::FailureReason::kMediumWriteProtected;
    if (!HasRoomFor(job, probes))
        return app::FailureReason::kMediumTooSmall;
    return app::FailureReason::kNone;
}

Prepared PrepareMedium(const MediumJob& job) {
    Prepared prepared;
    prepared.medium = job.medium;
    switch (job.preparation) {
    case Preparation::kFormat: {
        const media::FormatOutcome formatted = media::FormatMedium(job.medium);
        prepared.refusal = ReasonOf(formatted);
        // Taken over even when the format failed; RunMediumPhase looks at the refusal before it
        // uses this medium.
        prepared.medium = formatted.medium; // the new file system, wherever the system mounted it
        break;
    }
    case Preparation::kClear:
        prepared.refusal = ReasonOf(media::ClearMedium(job.medium, job.bytes));
        break;
    case Preparation::kNone:
        break;
    }
    return prepared;
}

media::InstallParam CopyParamFor(const MediumJob& job, const media::Medium& prepared,
                                 media::CopyPorts ports) {
    media::InstallParam param;
    param.list = job.list;
    param.sourceRoot = job.source;
    param.targetRoot = prepared.root;
    param.medium = prepared;
    param.verify = job.verify;
    param.ports = std::move(ports);
    return param;
}

MediumPhaseOutcome RunMediumPhase(const MediumJob& job, const MediumProbes& probes,
                                  const MediumPhasePorts& ports) {
    MediumPhaseOutcome phase;
    phase.medium = job.medium;
    // Filled in up front, so a refusal or an interrupt also tells the number of files and the
    // medium.
    phase.outcome.listed = static_cast<int>(job.list.size());
    phase.outcome.mediumRoot = job.medium.root;
    const auto interrupted = [&ports] { return ports.interrupted && ports.interrupted(); };
    // Works on the phase by reference but returns a copy of it. Until the preparation has
    // succeeded, the logged root is the job's.
    const auto refuse = [&phase](app::FailureReason reason) {
        base::LogBoth("[MediumPhase] %s : nothing copied (reason %d)", phase.medium.root.c_str(),
                      static_cast<int>(reason));
        phase.outcome.kind = app::OutcomeKind::kFailed;
        phase.outcome.reason = reason;
        return phase;
    };
    if (interrupted()) {
        phase.interrupted = true;
        return phase;
    }
    if (const app::FailureReason why = RefusalBeforePreparing(job, probes); why != app::FailureReason::kNone)
        return refuse(why);
    if (job.preparation != Preparation::kNone && ports.preparing)
        ports.preparing(job.preparation);
    const Prepared prepared = PrepareMedium(job);
    if (prepared.refusal != app::FailureReason::kNone)
        return refuse(prepared.refusal);
    phase.medium = prepared.medium;
    // Asked again because a format or clearing lies in between. The phase already names the
    // medium's new place, while prepared stays false.
    if (interrupted()) {
        phase.interrupted = true;
        return phase;
    }
    phase.prepared = true;
    if (ports.copying)
        ports.copying();
    // Copies to the prepared medium, not the job's: after a format the root may differ.
    phase.copy = media::RunInstall(CopyParamFor(job, prepared.medium, ports.copy));
    phase.outcome = OutcomeOfCopy(phase.copy, prepared.medium.root);
    return phase;
}

} // namespace workflow
