#include "media/InstallWorker.h"

#include "base/Clock.h"
#include "base/DebugLog.h"
#include "base/PathRules.h"
#include "media/FormatWorker.h"
#include "media/MediaRecords.h"
#include "media/MediaSeams.h"
#include "media/MediumPlacement.h"
#include "media/VerifyAfterCopy.h"
#include "platform/Format.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace media {

namespace {

constexpr int kPreviousRunWaitMs = 100;
// Long enough for the progress routine to see the stop at the next block (1 MiB) even on a slow
// card, short enough that closing the program never hangs on a copy.
constexpr int kCopyStopWaitMs = 3000;
constexpr int kFormatStopWaitMs = 1000;
constexpr uint64_t kMaxEntrySize = 0xFFFFFFFFull; // FAT32 holds nothing larger
// Files below this size wait in a flush batch (flushed one by one, each would cost the medium's
// file system a commit of its own); larger ones are flushed as soon as they are copied, their
// progress shown as it goes.
constexpr uint64_t kBatchedFileLimit = 1u << 20;
// A batch ends at this many files or bytes: it bounds the files held open, the progress held
// back and the data a stop may wait for.
constexpr size_t kBatchMaxFiles = 256;
constexpr uint64_t kBatchMaxBytes = 8u << 20;

std::atomic<int> g_copyState{kCopyStarting};
std::atomic<bool> g_stoppedByQuit{false};
std::atomic<int> g_running{0};

// Each copy run has a stop token of its own. StopAllWorkers sets the current run's; a later run gets
// a new one, so a run that was abandoned still sees its stop and never goes on beside the next.
struct RunStop {
    std::atomic<bool> now{false};       // stop at once; the file in hand is left unfinished
    std::atomic<bool> afterFile{false}; // stop once the file in hand is copied and checked
};
using StopToken = std::shared_ptr<RunStop>;
std::mutex g_tokenMutex;
StopToken g_currentToken = std::make_shared<RunStop>();
std::vector<RunStop*> g_liveRuns; // every run copying now (the command line copies onto several media)
thread_local const RunStop* t_runStop = nullptr; // the token of the run on this thread

StopToken NewRunToken() {
    std::lock_guard lock(g_tokenMutex);
    g_currentToken = std::make_shared<RunStop>();
    return g_currentToken;
}

StopToken CurrentRunToken() {
    std::lock_guard lock(g_tokenMutex);
    return g_currentToken;
}

bool MustStop() {
    return UI_IsQuitting() != 0 || (t_runStop != nullptr && t_runStop->now.load());
}

// Binds a run's token to the thread that copies for it, and counts the runs still going.
class RunScope {
  public:
    explicit RunScope(StopToken token) : m_token(std::move(token)) {
        t_runStop = m_token.get();
        g_running.fetch_add(1);
        std::lock_guard lock(g_tokenMutex);
        g_liveRuns.push_back(m_token.get());
    }
    ~RunScope() {
        t_runStop = nullptr;
        g_running.fetch_sub(1);
        std::lock_guard lock(g_tokenMutex);
        std::erase(g_liveRuns, m_token.get());
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

  private:
    StopToken m_token;
};

// Checked only between files, never inside one.
bool StopBetweenFiles() {
    return MustStop() || (t_runStop != nullptr && t_runStop->afterFile.load());
}

// Tells the run's events, notices and outcome to the run's own ports; a run that was given up on
// tells nothing more.
class Reporter {
  public:
    Reporter(const WorkerTicket* ticket, const CopyPorts& ports) : m_ticket(ticket), m_ports(ports) {}
    bool Current() const { return !m_ticket || m_ticket->IsCurrent(); }
    void Event(int event, uint64_t value = 0, const std::string& text = {}) const {
        if (!Current())
            return;
        if (m_ports.event)
            m_ports.event(event, value, text);
    }
    void Notice(const std::string& text) const {
        if (!Current())
            return;
        if (m_ports.notice)
            m_ports.notice(text);
        else
            ShowMediaNotice("미레보", text);
    }
    void Outcome(const InstallOutcome& outcome) const {
        if (Current() && m_ports.outcome)
            m_ports.outcome(outcome);
    }
    // The progress routine of each file copy: stop when the program quits (or the run is stopped),
    // else report the bytes and go quiet once the file is complete.
    platform::CopyReply Progress(uint64_t total, uint64_t transferred) const;

  private:
    const WorkerTicket* m_ticket;
    const CopyPorts& m_ports;
};

// The medium chosen for the run still answers at its root: a card pulled out, or another card (or
// an empty folder) put in its place, is not it.
bool TargetPresent(const InstallParam& param) {
    return param.medium.Empty() ? platform::PathExists(param.targetRoot) : SameMedium(param.medium);
}

// The same between the files of a batch, after TargetPresent at its start: cheap enough for every file.
bool TargetStillThere(const InstallParam& param) {
    return param.medium.Empty() ? platform::PathExists(param.targetRoot) : MediumStillMounted(param.medium);
}

void Fail(InstallOutcome& outcome, const InstallEntry& entry, CopyFailure why) {
    outcome.failed.push_back({entry.relativePath, why});
}

// The files the copy never came to once it ended early, from list index `from` on.
void NotReached(const InstallParam& param, size_t from, InstallOutcome& outcome) {
    for (size_t i = from; i < param.list.size(); ++i)
        Fail(outcome, param.list[i], CopyFailure::kNotReached);
}

// 0 failed, -1 an empty file that is good, else the size: what event 4 carries. A good copy wrote
// exactly the listed size (CheckCopy), so the medium need not be asked again.
uint32_t ResultSize(bool good, const InstallEntry& entry) {
    if (!good)
        return 0;
    return entry.size == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(entry.size);
}

// The copy gave the file its source's access and write times before it gave it its name.
void LogWriteTime(const platform::FileInfo& source) {
    if (source.exists)
        base::TimedLog("[SET TIME] ftLastWriteTime:  %u",
                       static_cast<unsigned>(source.writeTime & 0xFFFFFFFFu));
}

// What the copy of one file ended with, and where the loop goes on.
enum class FileResult { Good, Refused, Bad, FlushFailed, Stopped };
enum class Step { Next, Stopped, DriveGone };

// The progress routine's stop test (for the quit flag, it marks the copy stopped by quitting).
bool StopNow() {
    if (!MustStop())
        return false;
    if (UI_IsQuitting())
        g_stoppedByQuit.store(true);
    return true;
}

platform::CopyReply Reporter::Progress(uint64_t total, uint64_t transferred) const {
    if (StopNow())
        return platform::CopyReply::Stop;
    Event(CP_EVT_BYTES, transferred);
    return transferred == total ? platform::CopyReply::Quiet : platform::CopyReply::Continue;
}

void LogRefused(const InstallEntry& entry) {
    base::LogBoth("[InstallWorker][ERR] path leaves the medium, skipped: %s", entry.relativePath.c_str());
}

// The size check of what the copy wrote.
bool CheckCopy(const InstallEntry& entry, const std::string& source, const std::string& target,
               platform::Error copied, uint64_t written) {
    const bool good = copied == platform::kOk && entry.size <= kMaxEntrySize && written == entry.size;
    if (copied == platform::kNotARegularFile) {
        base::LogBoth("[InstallWorker][ERR] %s : not a regular file (a link, FIFO or device), not copied",
                      source.c_str());
    } else if (!good) {
        base::LogBoth("[InstallWorker][ERR] %s : copy %d, size %llu of %llu", target.c_str(),
                      static_cast<int>(copied), static_cast<unsigned long long>(written),
                      static_cast<unsigned long long>(entry.size));
    }
    return good;
}

// A folder the copy writes into: flushed before the records, and rid of the partial copies a killed
// run left there under their temporary names.
void NoteFolder(const std::string& folder, std::set<std::string>& folders) {
    if (folders.insert(folder).second)
        platform::RemoveStaleTemporaries(folder);
}

// A large file: copied, flushed and reported at once, its progress shown as it goes.
FileResult CopyOne(const InstallParam& param, Placer& placer, const InstallEntry& entry,
                   const Reporter& report, std::set<std::string>& folders) {
    const std::string source = base::JoinUnderRoot(param.sourceRoot, entry.relativePath);
    const std::string target = base::JoinUnderRoot(param.targetRoot, entry.relativePath);
    if (source.empty() || target.empty()) {
        LogRefused(entry);
        report.Event(CP_EVT_FILE_DONE, 0, entry.relativePath);
        return FileResult::Refused;
    }
    const Placement place = placer.Place(entry.relativePath);
    NoteFolder(base::ParentFolder(target), folders);
    report.Event(CP_EVT_FILE_SIZE, static_cast<uint32_t>(entry.size), entry.relativePath);
    uint64_t written = 0;
    const platform::Error copied =
        place.error != platform::kOk
            ? place.error
            : platform::CopyFileInto(
                  source, place.folder, place.name,
                  [&report](uint64_t total, uint64_t done) { return report.Progress(total, done); }, nullptr,
                  &written);
    if (copied == platform::kCancelled && MustStop())
        return FileResult::Stopped;
    // The platform copy has flushed the file to the device and given it its name before it returns.
    const bool good = CheckCopy(entry, source, target, copied, written);
    if (good)
        LogWriteTime(platform::GetFileInfo(source));
    report.Event(CP_EVT_FILE_DONE, ResultSize(good, entry), entry.relativePath);
    return good ? FileResult::Good : FileResult::Bad;
}

// Where a file that is not good goes in the outcome.
void Settle(FileResult result, const InstallEntry& entry, InstallOutcome& outcome) {
    switch (result) {
    case FileResult::Good:
        ++outcome.good;
        break;
    case FileResult::Refused:
        Fail(outcome, entry, CopyFailure::kRefused);
        break;
    case FileResult::Bad:
        Fail(outcome, entry, CopyFailure::kCopyFailed);
        break;
    case FileResult::FlushFailed:
        Fail(outcome, entry, CopyFailure::kFlushFailed);
        break;
    case FileResult::Stopped:
        break; // counted with the files the copy never came to
    }
}

void ReportDriveGone(const InstallEntry& entry, const Reporter& report, InstallOutcome& outcome) {
    report.Event(CP_EVT_FILE_DONE, 0, entry.relativePath);
    report.Notice(kMediumGoneText);
    Fail(outcome, entry, CopyFailure::kDriveGone);
    outcome.driveGone = true;
}

Step CopyLive(const InstallParam& param, Placer& placer, const InstallEntry& entry, const Reporter& report,
              std::set<std::string>& folders, InstallOutcome& outcome) {
    if (StopBetweenFiles())
        return Step::Stopped;
    report.Event(CP_EVT_FILE_BEGIN, 0, entry.relativePath);
    if (!TargetPresent(param)) {
        ReportDriveGone(entry, report, outcome);
        return Step::DriveGone;
    }
    const FileResult result = CopyOne(param, placer, entry, report, folders);
    Settle(result, entry, outcome);
    return result == FileResult::Stopped ? Step::Stopped : Step::Next;
}

// Small files are copied ahead of their reports into a flush batch; once the batch is flushed,
// their events are replayed in the order and with the checks of a file-by-file copy, so a file
// is reported good only after its data reached the medium, and a stop or a vanished drive takes
// effect at the same file boundary the reader of the events sees.
bool Batched(const InstallEntry& entry) {
    return entry.size < kBatchedFileLimit;
}

struct HeldFile {
    const InstallEntry* entry = nullptr;
    std::string target;
    Placement place;             // its folder on the medium and its name there
    bool refused = false;        // the path leaves the medium: never copied
    bool driveGone = false;      // the install drive had vanished before its copy
    bool copiedGood = false;     // copied and of the listed size, not yet flushed
    int flushIndex = -1;         // its place in the flush batch, once it joined it
    std::vector<uint64_t> bytes; // the progress positions its copy reported
};

struct HeldBatch {
    std::vector<HeldFile> files;
    platform::FlushBatch flush;
};

void CopyHeld(const InstallParam& param, Placer& placer, HeldFile& held, platform::FlushBatch& flush,
              std::set<std::string>& folders) {
    const InstallEntry& entry = *held.entry;
    const std::string source = base::JoinUnderRoot(param.sourceRoot, entry.relativePath);
    held.target = base::JoinUnderRoot(param.targetRoot, entry.relativePath);
    if (source.empty() || held.target.empty()) {
        LogRefused(entry);
        held.refused = true;
        return;
    }
    held.place = placer.Place(entry.relativePath);
    NoteFolder(base::ParentFolder(held.target), folders);
    const auto progress = [&held](uint64_t total, uint64_t transferred) {
        if (StopNow())
            return platform::CopyReply::Stop;
        held.bytes.push_back(transferred);
        return transferred == total ? platform::CopyReply::Quiet : platform::CopyReply::Continue;
    };
    const size_t before = flush.Count();
    uint64_t written = 0;
    const platform::Error copied =
        held.place.error != platform::kOk
            ? held.place.error
            : platform::CopyFileInto(source, held.place.folder, held.place.name, progress, &flush, &written);
    if (flush.Count() > before)
        held.flushIndex = static_cast<int>(before);
    if (copied == platform::kCancelled && MustStop())
        return;
    held.copiedGood = CheckCopy(entry, source, held.target, copied, written);
}

// Copies the small files from `next` on until the batch is full, a large file comes, the drive
// is gone or a stop is asked; returns the index after the last file taken.
size_t CopyAhead(const InstallParam& param, Placer& placer, size_t next, HeldBatch& batch,
                 std::set<std::string>& folders) {
    batch.files.reserve(kBatchMaxFiles);
    // The volume table is read once per batch; between its files one look at the mount point does.
    const bool present = TargetPresent(param);
    while (next < param.list.size() && Batched(param.list[next]) && batch.files.size() < kBatchMaxFiles &&
           batch.flush.Bytes() < kBatchMaxBytes && !StopBetweenFiles()) {
        HeldFile& held = batch.files.emplace_back();
        held.entry = &param.list[next++];
        if (!present || !TargetStillThere(param)) {
            held.driveGone = true;
            break;
        }
        CopyHeld(param, placer, held, batch.flush, folders);
    }
    return next;
}

// Files copied ahead but never reported do not stay on the medium, as if never copied. A run that
// was given up on touches nothing: another run may own the medium by now.
void Abandon(const std::vector<HeldFile>& files, size_t from, const Reporter& report) {
    if (!report.Current())
        return;
    for (size_t i = from; i < files.size(); ++i) {
        if (files[i].flushIndex >= 0)
            files[i].place.folder.Remove(files[i].place.name); // on the medium it was copied to
    }
}

FileResult ReplayHeld(const InstallParam& param, const HeldFile& held,
                      const std::vector<platform::Error>& flushed, const Reporter& report) {
    const InstallEntry& entry = *held.entry;
    if (held.refused) {
        report.Event(CP_EVT_FILE_DONE, 0, entry.relativePath);
        return FileResult::Refused;
    }
    report.Event(CP_EVT_FILE_SIZE, static_cast<uint32_t>(entry.size), entry.relativePath);
    for (const uint64_t position : held.bytes)
        report.Event(CP_EVT_BYTES, position);
    if (!held.bytes.empty() && StopNow()) // where the copy's progress routine would have seen it
        return FileResult::Stopped;
    const platform::Error flush =
        held.flushIndex >= 0 ? flushed[static_cast<size_t>(held.flushIndex)] : platform::kWriteFault;
    const bool good = held.copiedGood && flush == platform::kOk;
    if (held.copiedGood && !good)
        base::LogBoth("[InstallWorker][ERR] %s : flush %d", held.target.c_str(), static_cast<int>(flush));
    if (good)
        LogWriteTime(platform::GetFileInfo(base::JoinUnderRoot(param.sourceRoot, entry.relativePath)));
    report.Event(CP_EVT_FILE_DONE, ResultSize(good, entry), entry.relativePath);
    if (good)
        return FileResult::Good;
    return held.copiedGood ? FileResult::FlushFailed : FileResult::Bad;
}

Step SettleBatch(const InstallParam& param, HeldBatch& batch, const Reporter& report,
                 InstallOutcome& outcome) {
    if (MustStop()) {
        Abandon(batch.files, 0, report);
        return Step::Stopped;
    }
    const std::vector<platform::Error> flushed = batch.flush.Flush();
    // Still the medium the batch was written to, once its data is on it.
    const bool present = TargetPresent(param);
    for (size_t i = 0; i < batch.files.size(); ++i) {
        const HeldFile& held = batch.files[i];
        if (MustStop()) {
            Abandon(batch.files, i, report);
            return Step::Stopped;
        }
        report.Event(CP_EVT_FILE_BEGIN, 0, held.entry->relativePath);
        if (held.driveGone || !present || !TargetStillThere(param)) {
            Abandon(batch.files, i, report);
            ReportDriveGone(*held.entry, report, outcome);
            return Step::DriveGone;
        }
        const FileResult result = ReplayHeld(param, held, flushed, report);
        if (result == FileResult::Stopped) {
            Abandon(batch.files, i, report);
            return Step::Stopped;
        }
        Settle(result, *held.entry, outcome);
    }
    return Step::Next;
}

void Stop(const Reporter& report, InstallOutcome& outcome) {
    g_copyState.store(kCopyStoppedByQuit);
    report.Event(CP_EVT_STOPPED);
    outcome.stopped = true;
}

// Records go on only after every folder entry of the copy is on the device: a folder that cannot
// be flushed may lose the names of files already counted good, so it fails the update instead.
// They go through the root held since the copy began, and only while the medium answering at the
// root is still the one copied to: a card swapped after the read-back gets nothing.
void WriteRecordsLast(const InstallParam& param, const platform::Folder& root, std::set<std::string>& folders,
                      InstallOutcome& outcome) {
    if (!TargetPresent(param)) {
        base::LogBoth("[InstallWorker][ERR] %s : another medium answers there now: no version records",
                      param.targetRoot.c_str());
        outcome.driveGone = true;
        return;
    }
    folders.insert(param.targetRoot);
    for (const std::string& folder : folders) {
        if (const platform::Error e = platform::FlushFolder(folder); e != platform::kOk) {
            base::LogBoth("[InstallWorker][ERR] %s : the folder cannot be flushed (%d): no version records",
                          folder.c_str(), static_cast<int>(e));
            return;
        }
    }
    outcome.recordsWritten = root.IsOpen() && WriteMediaVersionRecords(root, LatestFirmwareRecord());
}

// The read-back of every copied file, stopped as the copy is (between files, never inside one).
bool Verify(const InstallParam& param, const Reporter& report, InstallOutcome& outcome) {
    VerifyHooks hooks;
    hooks.event = [&report](int event, uint64_t value, const std::string& text) {
        report.Event(event, value, text);
    };
    hooks.stop = [] { return StopBetweenFiles(); };
    return VerifyAfterCopy(param, hooks, outcome);
}

// Copies the list in order: large files one by one, runs of small files in flush batches.
Step CopyAll(const InstallParam& param, Placer& placer, const Reporter& report,
             std::set<std::string>& folders, InstallOutcome& outcome) {
    for (size_t next = 0; next < param.list.size();) {
        Step step;
        if (Batched(param.list[next])) {
            HeldBatch batch;
            next = CopyAhead(param, placer, next, batch, folders);
            step = SettleBatch(param, batch, report, outcome);
            if (step == Step::Next && next < param.list.size() && StopBetweenFiles())
                step = Step::Stopped;
        } else {
            step = CopyLive(param, placer, param.list[next++], report, folders, outcome);
        }
        if (step != Step::Next)
            return step;
    }
    return Step::Next;
}

InstallOutcome CopyRun(const InstallParam& param, const Reporter& report) {
    InstallOutcome outcome;
    outcome.listed = static_cast<int>(param.list.size());
    MediumLock lock;
    if (!lock.Take(param.medium.Empty() ? DescribeMedium(param.targetRoot) : param.medium)) {
        base::LogBoth("[InstallWorker] %s : another update is using the medium; nothing copied",
                      param.targetRoot.c_str());
        report.Notice(std::string(kMediumBusyText) + " (" + kMediumBusyCode + ")");
        outcome.mediumBusy = true;
        NotReached(param, 0, outcome);
        report.Event(CP_EVT_ALL_DONE);
        return outcome;
    }
    DeleteMediaVersionRecords(param.targetRoot);
    if (MustStop() || param.list.empty()) {
        outcome.stopped = MustStop();
        NotReached(param, 0, outcome);
        report.Event(CP_EVT_ALL_DONE);
        return outcome;
    }
    g_copyState.store(kCopyRunning);
    report.Event(CP_EVT_START);
    std::set<std::string> folders;
    // Everything is written through the root held open: nothing lands beside the medium, and no
    // link on it is followed.
    platform::Folder root;
    root.Open(param.targetRoot);
    Placer placer(root);
    const Step step = CopyAll(param, placer, report, folders, outcome);
    // The list is copied in order and every file it came to is settled once: the rest was not reached.
    NotReached(param, static_cast<size_t>(outcome.good) + outcome.failed.size(), outcome);
    if (step == Step::Stopped || MustStop()) {
        Stop(report, outcome); // a stopped or abandoned run never writes the records
        return outcome;
    }
    if (outcome.good != outcome.listed) {
        base::LogBoth("[InstallWorker] %d of %d files good: the medium keeps no version records",
                      outcome.good, outcome.listed);
    } else if (!TargetPresent(param)) {
        base::LogBoth(
            "[InstallWorker][ERR] %s is no longer the medium the update began on: no version records",
            param.targetRoot.c_str());
        outcome.driveGone = true;
    } else if (param.verify && !Verify(param, report, outcome)) {
        if (outcome.stopped) {
            Stop(report, outcome);
            return outcome;
        }
        base::LogBoth("[InstallWorker] the medium does not hold what was copied: no version records");
    } else {
        WriteRecordsLast(param, root, folders, outcome);
    }
    report.Event(CP_EVT_ALL_DONE);
    return outcome;
}

InstallOutcome RunInstallWith(const InstallParam& param, const WorkerTicket* ticket, StopToken token) {
    const RunScope scope(std::move(token));
    const Reporter report(ticket, param.ports);
    const InstallOutcome outcome = CopyRun(param, report);
    report.Outcome(outcome);
    return outcome;
}

} // namespace

InstallOutcome RunInstall(const InstallParam& param) {
    g_copyState.store(kCopyStarting);
    InstallParam normalised = param;
    normalised.targetRoot = base::DriveRootForm(param.targetRoot);
    return RunInstallWith(normalised, nullptr, NewRunToken());
}

bool StartInstall(InstallParam param) {
    WorkerSlot& slot = InstallWorkerSlot();
    if (!slot.WaitFor(kPreviousRunWaitMs)) {
        base::LogBoth("[StartInstall] a copy is still running; request ignored");
        return false;
    }
    param.sourceRoot = param.sourceRoot.substr(0, 260);
    param.targetRoot = base::DriveRootForm(param.targetRoot);
    g_copyState.store(kCopyStarting);
    slot.Start([param = std::move(param), token = NewRunToken()](const WorkerTicket& ticket) {
        RunInstallWith(param, &ticket, token);
    });
    return true;
}

int StopAllWorkers() {
    WorkerSlot& copy = InstallWorkerSlot();
    if (copy.IsRegistered()) {
        CurrentRunToken()->now.store(true); // seen by the progress routine and between files
        if (!copy.WaitFor(kCopyStopWaitMs)) {
            base::LogBoth("[StopAllWorkers] copy worker did not end in %d ms; left to finish alone",
                          kCopyStopWaitMs);
            copy.Abandon(); // its ticket lapses: it reports nothing more
        }
    }
    StopDownloadWorker();
    WorkerSlot& format = FormatWorkerSlot();
    if (format.IsRegistered() && !format.WaitFor(kFormatStopWaitMs)) {
        base::LogBoth("[StopAllWorkers] format worker did not end in %d ms; left to finish alone",
                      kFormatStopWaitMs);
        format.Abandon();
    }
    return 1;
}

void RequestStopAfterCurrentFile() {
    std::lock_guard lock(g_tokenMutex);
    g_currentToken->afterFile.store(true);
    for (RunStop* run : g_liveRuns)
        run->afterFile.store(true);
}

int CopyState() {
    return g_copyState.load();
}
bool StoppedByQuit() {
    return g_stoppedByQuit.load();
}
bool CopyStopRequested() {
    return CurrentRunToken()->now.load();
}

int InstallWorkersRunning() {
    return g_running.load();
}

WorkerSlot& InstallWorkerSlot() {
    static WorkerSlot slot;
    return slot;
}

} // namespace media
