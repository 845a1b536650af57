// The start controller's services on the real layers.
#include "app/AppState.h"
#include "base/Clock.h"
#include "base/PathRules.h"
#include "media/ChosenDrives.h"
#include "media/DriveChecks.h"
#include "media/DriveListSink.h"
#include "media/DriveScan.h"
#include "media/MediaRecordReader.h"
#include "workflow/CatalogueLoader.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/start/StartController.h"
#include "workflow/start/StartHooks.h"

#include <memory>
#include <mutex>

namespace workflow {

StartServices DefaultStartServices() {
    StartServices s;
    s.fetchCatalogue = [](WorkerThread::Context& worker) { LoadCatalogue(worker); };
    s.hasCatalogue = [] { return Catalogue().Count() != 0; };
    s.clearCatalogue = [] { Catalogue().Clear(); };
    s.versionCheckPending = [] { return app::App().startCheckPending.load() != 0; };
    // The scan's list is invisible; the reader remembers which records it has read already.
    auto drives = std::make_shared<media::ThrowAwayDriveList>();
    s.scanMedium = [drives] {
        media::ScanRemovableDrivesForMain(*drives);
        return media::SelectCurrentDrive(*drives);
    };
    auto reader = std::make_shared<media::MediaRecordReader>();
    s.readRecords = [reader]() -> std::optional<MediumRecord> {
        if (!reader->ReadMediaVersions()) {
            return std::nullopt;
        }
        return MediumRecord{reader->SelectedFromMedium()};
    };
    s.now = [] { return UI_TickCount(); };
    s.settleTicks = [] { return UI_SecondsToTicks(kSettleSeconds); };
    s.quitting = [] { return UI_IsQuitting() != 0; };
    s.installDrive = [] {
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex); // the install drive
        return d.installDrive;
    };
    s.checkInstallPath = [](const std::string& path) { return media::CheckInstallPath(path); };
    s.selectInstallDrive = [](std::string& drive) { return media::SelectInstallDrive(drive); };
    s.takeInstallDrive = [](const std::string& drive) {
        // The install drive is the medium updated: its records are the ones read and compared.
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex); // the install and selected drives
        d.installDrive = drive;
        d.selectedDrive = base::DriveRootForm(drive);
    };
    return s;
}

} // namespace workflow
