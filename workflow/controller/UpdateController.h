#pragma once
// The update state machine behind the update screen: file lists, the download batch with pause
// and resume, formatting or clearing the medium, copying onto it and the hand-over to the finish
// screen. It owns the counters the screen draws; the screen and the layers below are reached
// only through UpdateUiHooks and UpdateServices.
//
// One medium is updated per run: the one the user's choice names when the main button starts the
// run. It is read for the version check, prepared, copied to and reported, and never exchanged
// mid-run; it is formatted only after the user said Yes to the format question for that very
// medium, with no change of drives since.
//
// The media workers hand their typed outcomes (OnMediaOutcome); the controller maps them to its
// states and texts, and records the run's outcome (app/UpdateOutcome.h) that the finish screen
// shows and the result report sends: a failed or partial update is never told as a success.
//
// The latest-version request and the file-list fetch (with its CRC checks of the files already
// there) run on a worker behind the wait popup (BackgroundStep.h); the tick continues the run
// when they have ended. A transfer that fails on the way (a cut connection, an error status, a
// time-out) is resumed by itself after 1, 2 and 4 s; only when the third retry fails too is the
// user told and the main button offers to resume.
//
// Threads: buttons, the tick and every phase handler run on the UI thread. OnDownloadProgress is
// called on the batch worker, OnCopyProgress on the copy worker and OnMediaOutcome on any worker;
// the counters they write are atomics or guarded, and AsyncChangeCurrentUpdateState may be called
// from any thread. The end of a batch (DL_EVT_BATCH_DONE) is only marked on the worker; OnTick
// handles it on the UI thread once the batch worker has ended.
#include "app/UpdateOutcome.h"
#include "media/MediaOutcomes.h"
#include "workflow/controller/BackgroundStep.h"
#include "workflow/controller/SpeedSampler.h"
#include "workflow/controller/UpdateHooks.h"
#include "workflow/controller/UpdateState.h"
#include "workflow/medium/MediumPhase.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace workflow {

// The file-list step's answer when the medium cannot take the update (besides −1, 0 and 1).
inline constexpr int kNoRoomOnMedium = -2;

// Why a download stands paused.
enum class PauseCause {
    kUser,     // the user paused it
    kRetrying, // a transfer failed; it resumes by itself (retry, retryInSeconds)
    kFailed,   // a transfer failed and is not retried (any more): the user resumes
};

// What the screen draws, read in one go.
struct ProgressView {
    int state = 0;
    bool busyPopup = false;
    bool hasMedium = false; // the run has a medium (else: download to the PC only)
    uint64_t totalBytes = 0;
    int fileCount = 0;
    uint64_t bytesDone = 0; // received in this run plus present before it
    int filesDone = 0;      // counted in this run plus present before it
    uint64_t fileTotal = 0;
    uint64_t fileBytes = 0;
    std::string fileName;
    std::string speedText;
    uint64_t copiedBytes = 0;
    int filesCopied = 0;
    uint64_t copyFileSize = 0;
    uint64_t copyFileBytes = 0;
    std::string copyFileName;
    PauseCause pause = PauseCause::kUser;
    int retry = 0;              // the automatic retry to come (1 … 3)
    int retryInSeconds = 0;     // when it comes
    bool moving = false;        // data arrived lately (else the busy animation stands still)
    bool upToDate = false;      // the medium already holds the latest versions
    bool verifying = false;     // the copy's verify phase: its files are read back from the medium
    uint64_t verifiedBytes = 0; // read back so far (speedText then estimates this phase's time)
};

class UpdateController {
  public:
    UpdateController(UpdateUiHooks ui, UpdateServices services);
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    // State.
    void SetCurrentUpdateState(int state);
    int GetCurrentUpdateState() const { return m_state.load(); }
    // Any thread: posts into the one-value slot (a later post replaces an earlier one).
    void AsyncChangeCurrentUpdateState(int state);
    int PendingState() const { return m_pending.load(); }
    // Takes and dispatches the pending state.
    void DoChangeCurrentUpdateState();
    // The screen's tick: the pending state, then a finished batch.
    void OnTick();

    // The format choice of the check box (meaningful only with a medium).
    void SetFormatChosen(bool on) { m_formatChosen = on; }
    bool FormatChosen() const { return m_formatChosen; }

    // The medium of this run (empty: download to the PC only).
    const media::Medium& Medium() const { return m_medium; }
    bool HasMedium() const { return !m_medium.Empty(); }
    // The removable drives changed (the screen's tick): a format answer no longer holds, and
    // before the run starts the medium is taken again from the user's choice.
    void OnDrivesChanged();
    // A media worker's outcome (any thread); handled by the next tick.
    void OnMediaOutcome(const media::MediaOutcome& outcome);

    // Main button: the up-to-date test, then OnMainButton; non-zero when the update went on (or
    // a step is under way that goes on with it).
    int MainButtonClicked();
    int OnMainButton();

    // The medium the user's choice names now becomes the run's (until the run starts).
    void TakeMedium();
    // The screen's opening: the latest versions asked on a worker behind the wait popup.
    void BeginPrepare();
    // The same at once: 1 when the latest versions were read.
    int PrepareUpdate();
    // A step runs on a worker (the tick continues the run when it has ended).
    bool Busy() const { return m_step.Busy(); }
    bool MediumIsCurrent() const { return m_upToDate.load(); }
    bool HasFreeSpace(const std::string& path, uint64_t bytes) const;
    void ResetCounters();

    // Progress reports (worker threads; the controller's own pause and resume on the UI thread).
    void OnDownloadProgress(int event, uint32_t low, uint32_t high, const char* text);
    void OnCopyProgress(int event, uint32_t low, uint32_t high, const char* text);
    // The batch's "enable again" after it ended paused (worker thread).
    void OnBatchStoppedPaused(int enabled);

    // Phase handlers. Those that end a step read the outcome its worker handed over.
    int onGetModelInfoStart();
    int onGetModelInfoEnd();
    int onDownloadStart();
    void onDownloadEnd();
    void onSDCardDropStart();
    void onSDCardDropEnd();
    void onFormatStart();
    void onFormatEnd();
    void onCopyStart();
    void onCopyEnd();
    void onCopyFinish();

    // Leaving the screen: stops the batch and every worker.
    void StopWork();

    ProgressView View() const;
    int LastEvent() const { return m_lastEvent.load(); }
    std::vector<std::string> FailedFiles() const;

  private:
    int RunPrepare(const std::function<int(int)>& then);
    int AfterPrepare(int result);
    void RefreshUpToDate();
    int ContinueMainButton();
    int AfterFileLists(int result);
    void OpenWait(const std::string& line1, const std::string& line2, bool server);
    void ReopenSetup();
    // Automatic retries of failed transfers (UpdateControllerRetry.cpp).
    void OnDownloadError(int result);
    void TickRetry();
    void RetryNow();
    void GiveUpRetrying();
    void ShowResumeFace(bool enabled);
    uint64_t Now() const;

    // The medium and the format question (UpdateControllerMedium.cpp).
    bool AskFormat();
    bool FormatConsented() const;
    MediumJob JobFor(Preparation preparation) const;
    void RefuseMedium(app::FailureReason reason);
    void SettleCopy(const media::InstallOutcome& copy);
    template <typename T> std::optional<T> TakeOutcome();
    // Ending a run: the finish screen with a failure, and the outcome it shows and reports.
    void FinishFailed(app::FailureReason reason, std::vector<std::string> files = {});
    void RecordFailure(app::FailureReason reason, std::vector<std::string> files = {});
    std::vector<std::string> IncompleteDownloads(std::vector<std::string> missing) const;
    void AfterDownloadChecked(std::vector<std::string> missing);
    void ClearUnlessRefused(app::FailureReason refusal);
    bool Quitting() const;

    void SetTotals();
    uint64_t DoneBytes() const;
    void OnBatchDone();
    void OnBytes(uint64_t value);
    void OnPaused();
    void OnResumed();
    void OnFileDone(int result, const char* text);
    void SetFileName(const char* text);
    void ShowRetry(int state);
    bool Popup(const std::string& text, const std::string& title, PopupKind kind);
    void Call(const std::function<void()>& hook) const;

    UpdateUiHooks m_ui;
    UpdateServices m_services;
    BackgroundStep m_step{m_services.stepsOnWorker};
    std::atomic<bool> m_upToDate{false};

    // Automatic retries: the cause of the present pause, the retries spent on the failure (new
    // data starts the count again) and the tick of the next one (0: none waits).
    std::atomic<int> m_pauseCause{static_cast<int>(PauseCause::kUser)};
    std::atomic<int> m_retries{0};
    std::atomic<uint64_t> m_retryAt{0};
    std::atomic<uint64_t> m_lastDataTick{0};

    std::atomic<int> m_state{CURRENT_STATE_READY};
    std::atomic<int> m_pending{-1};
    std::atomic<int> m_lastEvent{0};
    std::atomic<bool> m_busyPopup{false};
    std::atomic<bool> m_batchDone{false};
    bool m_formatChosen = true;
    bool m_prepared = false;  // the latest versions were read
    bool m_runFormat = false; // the format choice the run started with
    media::Medium m_medium;
    bool m_mediumTaken = false;
    // The identity of the medium the user agreed to have formatted, until the drives change.
    std::optional<platform::VolumeIdentity> m_formatConsent;
    app::UpdateOutcome m_result; // the run's failure, if one was recorded
    std::mutex m_outcomeMutex;
    std::optional<media::MediaOutcome> m_mediaOutcome;

    // Download counters.
    std::atomic<uint64_t> m_totalBytes{0};
    std::atomic<int> m_fileCount{0};
    std::atomic<int> m_needCount{0};
    std::atomic<uint64_t> m_presentBytes{0};
    std::atomic<int> m_presentCount{0};
    std::atomic<uint64_t> m_partialBytes{0};
    std::atomic<int> m_filesDone{0};
    std::atomic<uint64_t> m_bytesReceived{0};
    // Pause bookkeeping: a resumed batch reports again what the paused one had reported; those
    // reports are summed apart until they catch up with the bytes received before the pause,
    // and the files finished before it are counted once.
    std::atomic<bool> m_hasSnapshot{false};
    std::atomic<uint64_t> m_snapshot{0};
    std::atomic<uint64_t> m_sumSincePause{0};
    std::atomic<int> m_countAtPause{0};
    std::atomic<int> m_doneSincePause{0};
    std::atomic<bool> m_holdFileBytes{false};
    std::atomic<uint64_t> m_heldFileBytes{0};
    std::atomic<uint64_t> m_fileTotal{0};
    std::atomic<uint64_t> m_fileBytes{0};
    SpeedSampler m_sampler;

    // Copy counters.
    std::atomic<uint64_t> m_copiedBytes{0};
    std::atomic<uint64_t> m_copyFileSize{0};
    std::atomic<uint64_t> m_copyFileBytes{0};
    std::atomic<uint64_t> m_copyLastPos{0};
    std::atomic<int> m_filesCopied{0};
    std::atomic<bool> m_verifying{false};
    std::atomic<uint64_t> m_verifiedBytes{0};

    mutable std::mutex m_textMutex; // the names and the failed list
    std::string m_fileName;
    std::string m_copyFileName;
    std::vector<std::string> m_failed;
};

} // namespace workflow
