#pragma once
// What the start screen does while it is shown: it fetches the vehicle catalogue on a worker
// (under the wait popup, after the program's own version check), watches for a medium and reads
// its records, and leaves by itself as soon as the medium carries a firmware record. Without one
// the start button comes after five seconds, and without a usable medium the user is told once.
// A server that cannot be reached is offered again or ends the program.
//
// The screen and the layers below are reached only through StartUiHooks and StartServices.
// Threads: every call is on the UI thread; the fetch routine runs on the worker, which the
// controller stops (never kills) when it goes.
#include "workflow/WorkerThread.h"
#include "workflow/start/StartHooks.h"

#include <cstdint>
#include <memory>

namespace workflow {

inline constexpr int kSettleSeconds = 5;

class StartController {
  public:
    StartController(StartUiHooks ui, StartServices services);
    StartController(const StartController&) = delete;
    StartController& operator=(const StartController&) = delete;
    ~StartController();

    // Every show: the catalogue is fetched again, the five seconds start anew, the failure and
    // medium marks go.
    void Reset();
    // The screen was shown: the message without a medium may come (once) again.
    void Shown() { m_noMediumMessageAllowed = true; }
    // The screen's tick.
    void Tick();

    bool Fetching() const { return m_fetch != nullptr; }
    bool Settled() const { return m_settled; }
    // −1 not known yet, 0 no usable medium, 1 a usable medium.
    int DriveResult() const { return m_driveResult; }

  private:
    void StartFetch();
    // False when the program is ending (the screen may be gone: touch nothing).
    bool PollFetch();
    bool OfferRetry();
    bool ScanMedium();
    // False when the tick stops here.
    bool CheckMedium();
    void ApplySettleRule();

    StartUiHooks m_ui;
    StartServices m_services;
    std::unique_ptr<WorkerThread> m_fetch;
    bool m_retryShown = false;
    // The server failure box is open or was answered with the end: every tick stays away.
    bool m_serverFailed = false;
    bool m_settled = false;
    uint32_t m_deadline = 0; // tick count; 0: not started
    int m_driveResult = -1;
    bool m_noMediumMessageAllowed = false;
};

// What the drive chooser's install-drive check decided.
enum class InstallDriveCheck {
    kUserPicks, // the install drive is fine: the user picks in the chooser
    kDecided,   // the dialog picked a drive (now the install drive) or the user gave up there
    kQuitting,  // the program ended while the dialog was open: touch nothing
};
// The install drive is checked; when it fails, the drive selection dialog takes over.
InstallDriveCheck CheckInstallDrive(const StartServices& services);

} // namespace workflow
