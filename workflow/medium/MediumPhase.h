#pragma once
// The medium's phase of an update, the same for the window and for mirevo-cli: the checks before
// anything on the medium is touched, its preparation (a format, or clearing the old update), the
// copy with its read-back check and records, and the typed outcome. The command line runs the
// phase in one go per medium (RunMediumPhase); the window runs the same steps one by one, each on a
// worker, with its states and popups between them (workflow/controller).
#include "app/UpdateOutcome.h"
#include "media/InstallPlan.h"
#include "media/MediaOutcomes.h"
#include "media/Medium.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace workflow {

enum class Preparation { kNone, kFormat, kClear };

// One medium's phase, as values.
struct MediumJob {
    media::Medium medium; // as chosen: nothing is touched once another volume answers at its root
    Preparation preparation = Preparation::kNone;
    std::vector<media::InstallEntry> list;
    std::string source; // the vehicle folder the files are copied from
    uint64_t bytes = 0; // the whole update's size
    bool verify = true; // read every copied file back before the records
};

// What the checks before the preparation look at. The window's tests put fakes here; RealProbes()
// asks the system.
struct MediumProbes {
    std::function<bool(const media::Medium&)> holdsDownloadFolder; // preparing it destroys the source
    std::function<bool(const media::Medium&)> sameMedium;
    std::function<bool(const media::Medium&)> writeProtected;
    // Room for bytes once clearing has removed the old update (free space plus what it holds).
    std::function<bool(const media::Medium&, uint64_t bytes)> roomAfterClearing;
};
MediumProbes RealProbes(std::string downloadFolder);

// Why the medium must not be prepared, in the order the user is told: the download folder on it,
// another medium at its place, write protection, too little room for the update (a format frees the
// whole medium; clearing frees the old update). kNone: go on. The room check of a clearing measures
// the old update's folders: call it off the user-interface thread.
app::FailureReason RefusalBeforePreparing(const MediumJob& job, const MediumProbes& probes);

// The same room check alone (RefusalBeforePreparing asks it last).
bool HasRoomFor(const MediumJob& job, const MediumProbes& probes);

// The medium prepared as the job asks. For a format, the medium is where its new file system is
// now (the system may mount it elsewhere); otherwise the job's.
struct Prepared {
    app::FailureReason refusal = app::FailureReason::kNone;
    media::Medium medium;
};
Prepared PrepareMedium(const MediumJob& job);

// The copy's parameters onto the prepared medium: the copy holds to its identity, so a card swapped
// at the same place meanwhile is caught instead of given the records.
media::InstallParam CopyParamFor(const MediumJob& job, const media::Medium& prepared, media::CopyPorts ports);

// What the phase tells as it goes, on the thread that runs it.
struct MediumPhasePorts {
    std::function<void(Preparation step)> preparing; // a format or a clearing begins
    std::function<void()> copying;                   // the copy begins
    media::CopyPorts copy;
    std::function<bool()> interrupted; // asked before the preparation and before the copy
};

struct MediumPhaseOutcome {
    bool prepared = false;      // the copy ran (a refusal or an interrupt came before it otherwise)
    bool interrupted = false;   // stopped before the copy: the medium is as prepared, without records
    app::UpdateOutcome outcome; // kCopied or kFailed with its reason; nothing for an interrupt
    media::InstallOutcome copy; // when prepared
    media::Medium medium;       // the medium copied to
};

// The whole phase on the caller's thread.
MediumPhaseOutcome RunMediumPhase(const MediumJob& job, const MediumProbes& probes,
                                  const MediumPhasePorts& ports);

} // namespace workflow
