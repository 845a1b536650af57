// The checks before a medium is prepared, as both faces meet them: which refusal comes first when
// several hold, which preparation needs which room, and that a refused phase touches nothing.
#include <gtest/gtest.h>

#include "workflow/medium/MediumPhase.h"

#include <string>
#include <vector>

namespace {

using workflow::MediumJob;
using workflow::Preparation;
using Reason = app::FailureReason;

// With the defaults nothing stands against the medium, so an empty {} in the cases below means
// that no probe gives cause for refusal. The cases fill these by position, so a reordered field
// would silently change their meaning.
struct Probed {
    bool holdsDownloadFolder = false;
    bool changed = false;
    bool writeProtected = false;
    bool roomAfterClearing = true;
};

// Every probe holds its own copy of p, but asked is only a pointer: the vector has to outlive the
// probes. With a null pointer the probes answer without noting anything. The short words they note
// let a test check both which probes ran and in which order.
workflow::MediumProbes ProbesFor(const Probed& p, std::vector<std::string>* asked = nullptr) {
    workflow::MediumProbes probes;
    const auto note = [asked](const char* what) {
        if (asked)
            asked->push_back(what);
    };
    probes.holdsDownloadFolder = [p, note](const media::Medium&) {
        note("folder");
        return p.holdsDownloadFolder;
    };
    probes.sameMedium = [p, note](const media::Medium&) {
        note("same");
        // The probe asks whether the medium is still the same, so the flag is turned round here.
        return !p.changed;
    };
    probes.writeProtected = [p, note](const media::Medium&) {
        note("ro");
        return p.writeProtected;
    };
    // The byte count is ignored, so the answer comes from the flag alone and not from the job's
    // numbers.
    probes.roomAfterClearing = [p, note](const media::Medium&, uint64_t) {
        note("room");
        return p.roomAfterClearing;
    };
    return probes;
}

MediumJob JobOf(Preparation preparation, uint64_t capacity, uint64_t bytes) {
    MediumJob job;
    job.medium.root = "E:\\";
    job.medium.totalBytes = capacity;
    job.preparation = preparation;
    job.bytes = bytes;
    return job;
}

TEST(MediumPhase, TheFirstRefusalThatHoldsIsTheOneTold) {
    struct Case {
        const char* what;
        Preparation preparation;
        Probed probed;
        uint64_t capacity;
        Reason expected;
    };
    // Each job asks for 100 bytes, and the capacity column is set against that. For a format 100
    // just fits and 99 does not, whatever the room probe says. For clearing the probe decides: a
    // capacity of 10 passes while it says yes, and 1000 is refused when it says no.
    const Case cases[] = {
        {"all well, format", Preparation::kFormat, {}, 100, Reason::kNone},
        {"all well, clearing", Preparation::kClear, {}, 10, Reason::kNone},
        {"download folder before anything",
         Preparation::kFormat,
         {true, true, true, false},
         1,
         Reason::kDownloadFolderOnMedium},
        {"download folder is no matter without a preparation",
         Preparation::kNone,
         {true, false, false, true},
         1,
         Reason::kNone},
        {"another medium before write protection",
         Preparation::kClear,
         {false, true, true, false},
         100,
         Reason::kMediumChanged},
        {"write protection before room",
         Preparation::kFormat,
         {false, false, true, true},
         1,
         Reason::kMediumWriteProtected},
        {"a format needs the whole update on the medium",
         Preparation::kFormat,
         {},
         99,
         Reason::kMediumTooSmall},
        {"a format ignores the old update's room",
         Preparation::kFormat,
         {false, false, false, false},
         100,
         Reason::kNone},
        {"clearing needs room once the old update is gone",
         Preparation::kClear,
         {false, false, false, false},
         1000,
         Reason::kMediumTooSmall},
        {"a swapped card is refused without a preparation too",
         Preparation::kNone,
         {false, true, false, true},
         100,
         Reason::kMediumChanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            workflow::RefusalBeforePreparing(JobOf(c.preparation, c.capacity, 100), ProbesFor(c.probed)),
            c.expected);
    }
}

// The job would fit exactly, 100 bytes on 100, so the changed medium is the only ground for
// refusal. The notes stop after "same", which shows that the later probes are not asked once one
// has refused.
TEST(MediumPhase, ARefusedPhaseNeverPreparesNorCopies) {
    std::vector<std::string> asked;
    int preparing = 0, copying = 0;
    workflow::MediumPhasePorts ports;
    ports.preparing = [&](Preparation) { ++preparing; };
    ports.copying = [&] { ++copying; };
    MediumJob job = JobOf(Preparation::kFormat, 100, 100);
    // Three empty entries are enough, since only their number has to turn up in the outcome as
    // listed.
    job.list.resize(3);
    const workflow::MediumPhaseOutcome phase =
        workflow::RunMediumPhase(job, ProbesFor({false, true, false, true}, &asked), ports);
    EXPECT_FALSE(phase.prepared);
    EXPECT_FALSE(phase.interrupted);
    EXPECT_EQ(phase.outcome.kind, app::OutcomeKind::kFailed);
    EXPECT_EQ(phase.outcome.reason, Reason::kMediumChanged);
    EXPECT_EQ(phase.outcome.listed, 3);
    EXPECT_EQ(phase.outcome.good, 0);
    // Neither counter can go below zero, so a zero sum proves that both ports stayed silent.
    EXPECT_EQ(preparing + copying, 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"folder", "same"}));
}

// The port reports an interrupt from the first time it is asked, and the empty notes show that
// this comes before any probe. The outcome has to tell a cancel apart from a refusal: interrupted
// is set and Failed() is false.
TEST(MediumPhase, AnInterruptBeforeThePreparationLeavesTheMediumUnasked) {
    std::vector<std::string> asked;
    workflow::MediumPhasePorts ports;
    ports.interrupted = [] { return true; };
    const workflow::MediumPhaseOutcome phase =
        workflow::RunMediumPhase(JobOf(Preparation::kClear, 100, 10), ProbesFor({}, &asked), ports);
    EXPECT_TRUE(phase.interrupted);
    EXPECT_FALSE(phase.prepared);
    EXPECT_FALSE(phase.outcome.Failed()); // the user's cancel, not a failure reason
    EXPECT_TRUE(asked.empty());
}

} // namespace
