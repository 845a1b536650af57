#pragma once
// What the start controller needs around it, as two hook records: the start screen (the wait
// popup, the message boxes, the start button, leaving) and the layers below (the catalogue fetch,
// the medium's scan and records, the clock). The screen fills the first; DefaultStartServices()
// fills the second with the real layers, and tests put fakes in either.
//
// Threads: fetchCatalogue runs on the fetch worker; every other hook is called on the UI thread.
#include "workflow/WorkerThread.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace workflow {

// Where the start screen goes when the medium takes it on: the update screen when the medium's
// record names a catalogue vehicle, else the vehicle selection (whose list then follows the
// medium's codes).
enum class StartExit { kUpdate, kVehicleSelectFromMedium };

struct StartUiHooks {
    // The wait popup over a server that may never answer (it also offers to end the program).
    std::function<void(const std::string& line1, const std::string& line2)> openServerWait;
    std::function<void(const std::string& line1, const std::string& line2)> setWaitTexts;
    std::function<void()> closeWait;
    // The server failure box ("다시 시도" / "종  료"); true to try again.
    std::function<bool(const std::string& title, const std::string& text)> askRetry;
    // The message box without a medium; true when the user answered OK.
    std::function<bool(const std::string& title, const std::string& text)> tellNoMedium;
    std::function<void(bool shown)> showStartButton;
    std::function<void()> repaint;
    // The screen goes: the controller touches nothing after this call.
    std::function<void(StartExit exit)> leave;
    // The user gave up after the server failure.
    std::function<void()> endProgram;
};

// What the medium's records said once its firmware record was read.
struct MediumRecord {
    bool vehicleFromMedium = false; // the record named a catalogue vehicle, now selected
};

struct StartServices {
    // The fetch worker's routine: fills the catalogue, or leaves it empty when the server failed.
    std::function<void(WorkerThread::Context&)> fetchCatalogue;
    std::function<bool()> hasCatalogue;
    std::function<void()> clearCatalogue;
    // The program's own version is still being checked: the catalogue waits for its answer.
    std::function<bool()> versionCheckPending;
    // Scans the removable drives and selects the current one; true when it is a usable medium.
    std::function<bool()> scanMedium;
    // Reads the medium's records not read yet; a value once the firmware record was read.
    std::function<std::optional<MediumRecord>()> readRecords;
    // The tick clock and the length of the settling time in its ticks.
    std::function<uint32_t()> now;
    std::function<uint32_t()> settleTicks;
    // The program is ending: after every modal box the controller checks it and touches nothing
    // more (the window may have been closed meanwhile).
    std::function<bool()> quitting;

    // The drive chooser's install-drive check: the install drive named so far, whether a path may
    // serve as one (telling the user why not), the drive selection dialog (true with a pick) and
    // taking the pick as the install drive and the medium updated.
    std::function<std::string()> installDrive;
    std::function<bool(const std::string& path)> checkInstallPath;
    std::function<bool(std::string& drive)> selectInstallDrive;
    std::function<void(const std::string& drive)> takeInstallDrive;
};

// The real layers: the catalogue loader, media, the toolkit's clock and quit flag.
StartServices DefaultStartServices();

} // namespace workflow
