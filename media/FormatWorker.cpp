#include "media/FormatWorker.h"

#include "app/AppState.h"
#include "app/DebugLog.h"
#include "media/DriveList.h"
#include "media/MediaSeams.h"
#include "platform/Format.h"
#include "uikit/util/UiClock.h"

#include <atomic>

namespace media {

namespace {

constexpr size_t kParamBytes = 260;
constexpr int kPreviousRunWaitMs = 100;

std::atomic<FormatCommandRunner> g_runner{nullptr};

bool DownloadAllowsMediaWork() {
    const int state = CurrentDownloadState();
    return state == 0 || state == 3 || state == 4;
}

void FormatWorker(const std::string& param, const WorkerTicket& ticket) {
    if (UI_IsQuitting() || param.empty())
        return;
    DebugOutput("___LOG_FORMAT_START_\n");
    const bool result = FormatDrive(TargetDriveLetter(), "", "FAT32", true);
    DebugOutput("___LOG_FORMAT_END_\n");
    if (!ticket.IsCurrent())
        return;
    app::App().formatResult.store(result ? 1 : 0);
    PostUpdateState(kStateFormatEnd);
    CloseWaitPopup();
}

} // namespace

bool IsKnownFileSystem(std::string_view name) {
    return name == "FAT" || name == "FAT32" || name == "EXFAT" || name == "NTFS";
}

std::string BuildFormatCommandLine(char letter, std::string_view label, std::string_view fileSystem,
                                   bool quick) {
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
    const std::string line = BuildFormatCommandLine(letter, label, fileSystem, quick);
    FormatCommandRunner runner = g_runner.load();
    std::string message;
    const int code = runner ? runner(line, &message) : platform::RunFormatCommand(line, &message);
    app::LogBoth("[FormatDrive] %s : exit %d (%s)", line.c_str(), code, message.c_str());
    return code == 0;
}

void StartFormat(std::string_view driveText) {
    if (!DownloadAllowsMediaWork())
        return;
    WorkerSlot& slot = FormatWorkerSlot();
    if (!slot.WaitFor(kPreviousRunWaitMs)) {
        // A format cannot be interrupted; a second one on the same medium must not start beside it.
        app::LogBoth("[StartFormat] a format is still running; request ignored");
        return;
    }
    std::string param(driveText.substr(0, kParamBytes));
    slot.Start([param](const WorkerTicket& ticket) { FormatWorker(param, ticket); });
}

WorkerSlot& FormatWorkerSlot() {
    static WorkerSlot slot;
    return slot;
}

void SetFormatCommandRunner(FormatCommandRunner runner) {
    g_runner.store(runner);
}

} // namespace media
