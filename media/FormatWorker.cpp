/*
 * Formats a chosen medium as FAT32 through an external command, off the caller's thread.
 * StartFormat checks the download state and the worker slot, then the worker runs FormatMedium,
 * which confirms the medium, has FormatDrive run the command under a medium lock, and looks the
 * medium up again afterwards.
 */
#include "media/FormatWorker.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "media/MediaSeams.h"
#include "platform/Format.h"

#include <atomic>

namespace media {

namespace {

constexpr int kPreviousRunWaitMs = 100;

std::atomic<FormatCommandRunner> g_runner{nullptr};

bool DownloadAllowsMediaWork() {
    const int state = CurrentDownloadState();
    return state == 0 || state == 3 || state == 4;
}

void FormatWorker(const Medium& medium, const OutcomeSink& sink, const WorkerTicket& ticket) {
    // These early exits never call the sink, so the starter gets no outcome from them.
    if (UI_IsQuitting() || medium.Empty())
        return;
    DebugOutput("___LOG_FORMAT_START_\n");
    const FormatOutcome outcome = FormatMedium(medium);
    DebugOutput("___LOG_FORMAT_END_\n");
    // The ticket is checked after the format because StopAllWorkers may have abandoned the slot
    // meanwhile; the outcome is then dropped.
    if (ticket.IsCurrent() && sink)
        sink(outcome);
}

} // namespace

bool IsKnownFileSystem(std::string_view name) {
    return name == "FAT" || name == "FAT32" || name == "EXFAT" || name == "NTFS";
}

std::string BuildFormatCommandLine(char letter, std::string_view label, std::string_view fileSystem,
                                   bool quick) {
    // For 'E', an empty label, "FAT32" and quick this gives "format.com /FS:FAT32 /Y /V: /Q E:".
    std::string line = "format.com ";
    line += "/FS:";
    line += fileSystem;
    line += " /Y";
    line += " /V:";
    line += label;
    if (quick)
        line += " /Q";
    line += " ";
    line += letter;
    line += ":";
    return line;
}

bool FormatDrive(char letter, std::string_view label, std::string_view fileSystem, bool quick) {
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    if (!isLetter || !IsKnownFileSystem(fileSystem))
        return false;
    // Lives until the function returns, so it spans the formatter's run; a copy run takes the same
    // kind of lock.
    MediumLock lock;
    if (!lock.Take(DescribeMedium(std::string(1, letter) + ":"))) {
        base::LogBoth("[FormatDrive] %c: another update is using the medium; not formatted", letter);
        return false;
    }
    const std::string line = BuildFormatCommandLine(letter, label, fileSystem, quick);
    FormatCommandRunner runner = g_runner.load();
    std::string message;
    const int code = runner ? runner(line, &message) : platform::RunFormatCommand(line, &message);
    base::LogBoth("[FormatDrive] %s : exit %d (%s)", line.c_str(), code, message.c_str());
    return code == 0;
}

FormatOutcome FormatMedium(const Medium& medium) {
    FormatOutcome outcome;
    if (!SameMedium(medium)) {
        base::LogBoth("[FormatMedium] %s is not the medium chosen for this update; not formatted",
                      medium.root.c_str());
        outcome.mediumChanged = true;
        return outcome;
    }
    // Failure here leaves mediumChanged unset, unlike the two cases where the medium is not the
    // expected one.
    if (!FormatDrive(medium.root[0], "", "FAT32", true))
        return outcome;
    // An empty result means exit code 0 was not enough: formatted stays false and mediumChanged
    // becomes true.
    outcome.medium = FollowFormattedMedium(medium);
    outcome.formatted = !outcome.medium.Empty();
    outcome.mediumChanged = !outcome.formatted;
    base::LogBoth("[FormatMedium] %s", outcome.formatted ? MediumName(outcome.medium).c_str()
                                                         : "the formatted medium is no longer at its drive");
    return outcome;
}

bool StartFormat(const Medium& medium, OutcomeSink sink) {
    if (!DownloadAllowsMediaWork())
        return false;
    WorkerSlot& slot = FormatWorkerSlot();
    if (!slot.WaitFor(kPreviousRunWaitMs)) {
        // A format cannot be interrupted; a second one on the same medium must not start beside it.
        base::LogBoth("[StartFormat] a format is still running; request ignored");
        return false;
    }
    // Medium and sink are captured by value because the worker runs on after this call returns.
    slot.Start(
        [medium, sink = std::move(sink)](const WorkerTicket& ticket) { FormatWorker(medium, sink, ticket); });
    return true;
}

WorkerSlot& FormatWorkerSlot() {
    static WorkerSlot slot;
    return slot;
}

void SetFormatCommandRunner(FormatCommandRunner runner) {
    // Storing null brings back platform::RunFormatCommand; FormatDrive loads the pointer afresh on
    // each call.
    g_runner.store(runner);
}

} // namespace media
