#include "media/InstallWorker.h"

#include "app/AppState.h"
#include "app/DebugLog.h"
#include "media/FormatWorker.h"
#include "media/MediaPaths.h"
#include "media/MediaRecords.h"
#include "media/MediaSeams.h"
#include "platform/Format.h"
#include "uikit/util/UiClock.h"

#include <atomic>
#include <mutex>
#include <set>

namespace media {

namespace {

constexpr int kPreviousRunWaitMs = 100;
// Long enough for the progress routine to see the stop at the next block (1 MiB) even on a slow
// card, short enough that closing the program never hangs on a copy.
constexpr int kCopyStopWaitMs = 3000;
constexpr int kFormatStopWaitMs = 1000;
constexpr uint64_t kMaxEntrySize = 0xFFFFFFFFull; // FAT32 holds nothing larger

std::atomic<int> g_copyState{kCopyStarting};
std::atomic<bool> g_stoppedByQuit{false};
std::atomic<bool> g_stopRequested{false};

bool MustStop() {
    return UI_IsQuitting() != 0 || g_stopRequested.load();
}

class Reporter {
  public:
    explicit Reporter(const WorkerTicket* ticket) : m_ticket(ticket) {}
    bool Current() const { return !m_ticket || m_ticket->IsCurrent(); }
    void Event(int event, uint32_t value = 0, const std::string& text = {}) const {
        if (!Current())
            return;
        if (CopyReporter reporter = RegisteredCopyReporter())
            reporter(event, value, 0, text.c_str());
    }
    void State(int state) const {
        if (Current())
            PostUpdateState(state);
    }

  private:
    const WorkerTicket* m_ticket;
};

std::string InstallDriveOf(const InstallParam& param) {
    app::AppState& s = app::App();
    std::lock_guard lock(s.mutex);
    return s.installDrive.empty() ? param.targetRoot : s.installDrive;
}

// 0 failed, -1 an empty file that is good, else the size: what event 4 carries.
uint32_t ResultSize(bool good, std::string_view target) {
    if (!good)
        return 0;
    platform::File file;
    const uint64_t size = file.Open(target, platform::File::kRead) == platform::kOk ? file.Size() : 0;
    return size == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

enum class FileResult { Good, Bad, Stopped };

FileResult CopyOne(const InstallParam& param, const InstallEntry& entry, const Reporter& report,
                   std::set<std::string>& folders) {
    const std::string source = JoinUnderRoot(param.sourceRoot, entry.relativePath);
    const std::string target = JoinUnderRoot(param.targetRoot, entry.relativePath);
    if (source.empty() || target.empty()) {
        app::LogBoth("[InstallWorker][ERR] path leaves the medium, skipped: %s", entry.relativePath.c_str());
        report.Event(CP_EVT_FILE_DONE, 0, entry.relativePath);
        return FileResult::Bad;
    }
    const std::string folder = ParentFolder(target);
    platform::CreateFolderTree(folder);
    folders.insert(folder);
    report.Event(CP_EVT_FILE_SIZE, static_cast<uint32_t>(entry.size), entry.relativePath);
    const platform::Error copied = platform::CopyFileWithProgress(source, target, ProgressCopyCallback);
    if (copied == platform::kCancelled && MustStop())
        return FileResult::Stopped;
    // The platform copy has flushed the file to the device before it returns success.
    const platform::FileInfo written = platform::GetFileInfo(target);
    const bool good = copied == platform::kOk && written.exists && entry.size <= kMaxEntrySize &&
                      written.size == entry.size;
    if (good)
        CopyFileTimes(target, platform::GetFileInfo(source));
    if (!good) {
        app::LogBoth("[InstallWorker][ERR] %s : copy %d, size %llu of %llu", target.c_str(),
                     static_cast<int>(copied), static_cast<unsigned long long>(written.size),
                     static_cast<unsigned long long>(entry.size));
    }
    if (RegisteredCopyReporter())
        report.Event(CP_EVT_FILE_DONE, ResultSize(good, target), entry.relativePath);
    return good ? FileResult::Good : FileResult::Bad;
}

void Stop(const Reporter& report, InstallOutcome& outcome) {
    g_copyState.store(kCopyStoppedByQuit);
    report.Event(CP_EVT_STOPPED);
    outcome.stopped = true;
}

// Records go on only after every folder entry of the copy is on the device.
void WriteRecordsLast(const InstallParam& param, std::set<std::string>& folders, InstallOutcome& outcome) {
    for (const std::string& folder : folders)
        platform::FlushFolder(folder);
    platform::FlushFolder(param.targetRoot);
    outcome.recordsWritten = WriteMediaVersionRecords(param.targetRoot);
}

InstallOutcome RunInstallWith(const InstallParam& param, const WorkerTicket* ticket) {
    const Reporter report(ticket);
    InstallOutcome outcome;
    outcome.listed = static_cast<int>(param.list.size());
    DeleteMediaVersionRecords(param.targetRoot);
    if (MustStop() || param.list.empty()) {
        report.Event(CP_EVT_ALL_DONE);
        return outcome;
    }
    g_copyState.store(kCopyRunning);
    report.Event(CP_EVT_START);
    std::set<std::string> folders;
    for (const InstallEntry& entry : param.list) {
        if (MustStop()) {
            Stop(report, outcome);
            return outcome;
        }
        report.Event(CP_EVT_FILE_BEGIN, 0, entry.relativePath);
        if (!platform::PathExists(InstallDriveOf(param))) {
            report.Event(CP_EVT_FILE_DONE, 0, entry.relativePath);
            ShowMediaNotice(
                "미레보",
                "설치파일을 찾을수 없습니다.\n이동식 저장매체 및 설치 장치를 확인해 주시기 바랍니다.");
            outcome.driveGone = true;
            break;
        }
        const FileResult result = CopyOne(param, entry, report, folders);
        if (result == FileResult::Stopped) {
            Stop(report, outcome);
            return outcome;
        }
        if (result == FileResult::Good)
            ++outcome.good;
    }
    if (outcome.good == outcome.listed) {
        WriteRecordsLast(param, folders, outcome);
    } else {
        app::LogBoth("[InstallWorker] %d of %d files good: the medium keeps no version records", outcome.good,
                     outcome.listed);
    }
    report.Event(CP_EVT_ALL_DONE);
    report.State(kStateCopyEnd);
    report.State(kStateCopyFinish);
    return outcome;
}

} // namespace

InstallOutcome RunInstall(const InstallParam& param) {
    g_stopRequested.store(false);
    g_copyState.store(kCopyStarting);
    InstallParam normalised = param;
    normalised.targetRoot = DriveRootForm(param.targetRoot);
    return RunInstallWith(normalised, nullptr);
}

bool StartInstall(std::vector<InstallEntry> list, std::string_view sourceRoot, std::string_view targetRoot) {
    WorkerSlot& slot = InstallWorkerSlot();
    if (!slot.WaitFor(kPreviousRunWaitMs)) {
        app::LogBoth("[StartInstall] a copy is still running; request ignored");
        return false;
    }
    InstallParam param;
    param.list = std::move(list);
    param.sourceRoot = std::string(sourceRoot.substr(0, 260));
    // A bare "E:" (the drive selection's form) names the drive's root here, so that the old
    // records are removed before the copy and the new ones written after it.
    param.targetRoot = DriveRootForm(targetRoot.substr(0, 260));
    g_stopRequested.store(false);
    g_copyState.store(kCopyStarting);
    slot.Start([param = std::move(param)](const WorkerTicket& ticket) { RunInstallWith(param, &ticket); });
    return true;
}

platform::CopyReply ProgressCopyCallback(uint64_t total, uint64_t transferred) {
    if (MustStop()) {
        if (UI_IsQuitting())
            g_stoppedByQuit.store(true);
        return platform::CopyReply::Stop;
    }
    if (CopyReporter bytes = CopyBytesReporter()) {
        bytes(CP_EVT_BYTES, static_cast<uint32_t>(transferred), static_cast<uint32_t>(transferred >> 32), "");
    }
    return transferred == total ? platform::CopyReply::Quiet : platform::CopyReply::Continue;
}

void CopyFileTimes(std::string_view target, const platform::FileInfo& source) {
    if (!source.exists)
        return;
    if (platform::SetFileTimes(target, source.creationTime, source.accessTime, source.writeTime) !=
        platform::kOk)
        return;
    const platform::FileInfo now = platform::GetFileInfo(target);
    app::TimedLog("[SET TIME] ftLastWriteTime:  %u", static_cast<unsigned>(now.writeTime & 0xFFFFFFFFu));
}

int StopAllWorkers() {
    WorkerSlot& copy = InstallWorkerSlot();
    if (copy.IsRegistered()) {
        g_stopRequested.store(true); // seen by the progress routine and between files
        if (!copy.WaitFor(kCopyStopWaitMs)) {
            app::LogBoth("[StopAllWorkers] copy worker did not end in %d ms; left to finish alone",
                         kCopyStopWaitMs);
            copy.Abandon();
        }
        RegisterCopyReporter(nullptr);
    }
    StopDownloadWorker();
    WorkerSlot& format = FormatWorkerSlot();
    if (format.IsRegistered() && !format.WaitFor(kFormatStopWaitMs)) {
        app::LogBoth("[StopAllWorkers] format worker did not end in %d ms; left to finish alone",
                     kFormatStopWaitMs);
        format.Abandon();
    }
    return 1;
}

int CopyState() {
    return g_copyState.load();
}
bool StoppedByQuit() {
    return g_stoppedByQuit.load();
}
bool CopyStopRequested() {
    return g_stopRequested.load();
}

WorkerSlot& InstallWorkerSlot() {
    static WorkerSlot slot;
    return slot;
}

} // namespace media
