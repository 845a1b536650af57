#pragma once
// The one process-wide state record of the shell, reached through App(): the shell's flags. Every
// other value has an owner of its own: the settings app/Settings.h, the program's version number
// app::ProgramVersion(), the session's token service/SessionToken.h, the run's facts for the
// result report (vehicle codes, versions, time stamps) service/UpdateFacts.h, the chosen drives
// media/ChosenDrives.h, what the medium's records said media/MediumRecordsRead.h; records whose
// types belong to a subsystem above this layer (the file-list store, the model catalogue and
// selection, the detected drives) live in that subsystem too, so that dependencies keep pointing
// down. The workers' results are their own typed outcomes (media/MediaOutcomes.h); how a run ended
// is app/UpdateOutcome.h.
#include <atomic>

namespace app {

struct AppState {
    // The self-update check of the start runs after the window shows; until it has ended the
    // start screen leaves the server alone.
    std::atomic<int> startCheckPending{0};
    // The update screen found its medium holding the latest versions already (its exits report so).
    std::atomic<int> upToDate{0};
};

// The accessor every subsystem uses.
AppState& App();

} // namespace app
