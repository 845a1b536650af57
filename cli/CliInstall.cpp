// mirevo-cli install MODEL SUBMODEL --to ROOT [--to ROOT ...] [--format | --clear]: puts a
// downloaded update (see "download") onto one medium or several at once. Each medium is copied by
// a thread of its own: formatted FAT32 or cleared of the seven update paths first when asked,
// every file copied, flushed and checked, and its records written last. A medium that fails (or
// vanishes) ends alone; the others go on. Exits 0 only when every medium got the whole update, 3
// when every medium already carried it (none is touched then), else 1. Ctrl-C or SIGTERM lets the
// file in hand finish on each medium, then stops with exit code 1; those media carry no records.
// An interrupt before the formatting or clearing leaves the media untouched. Each medium's end is
// the window's (workflow/MediumOutcome, app/FailureTexts), and the server is told it as the window
// tells it.
#include "app/FailureTexts.h"
#include "app/ResultReport.h"
#include "app/Settings.h"
#include "app/UpdateOutcome.h"
#include "cli/CliCommand.h"
#include "cli/CliDrive.h"
#include "cli/CliReport.h"
#include "cli/CliSession.h"
#include "cli/CliUpdate.h"
#include "download/FileListStore.h"
#include "media/ChosenDrives.h"
#include "media/InstallWorker.h"
#include "media/MediaRecordReader.h"
#include "media/MediaRecords.h"
#include "media/Medium.h"
#include "media/ReadBack.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Volumes.h"
#include "service/HttpServiceRequest.h"
#include "service/ServiceApi.h"
#include "service/UpdateFacts.h"
#include "workflow/MediaDownloadLink.h"
#include "workflow/ReportingHooks.h"
#include "workflow/medium/MediumPhase.h"
#include "workflow/versions/VersionRecord.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace cli {
namespace {

constexpr long kReportSeconds = 5;

const char* const kUsage = "install MODEL SUBMODEL --to ROOT [--to ROOT ...] [--format | --clear]";

// One medium of the run and what its copy did so far.
struct Target {
    std::string root;     // "E:\\"
    media::Medium medium; // as named on the command line
    size_t job = 0;
    bool upToDate = false;
    workflow::MediumPhaseOutcome phase;
    std::atomic<int> filesDone{0};
    std::atomic<uint64_t> doneBytes{0};    // of the files finished
    std::atomic<uint64_t> currentBytes{0}; // of the file being copied
    std::atomic<bool> verifying{false};    // the verify phase: the copied files are read back
    std::atomic<uint64_t> verifiedBytes{0};
};

void OnCopyEvent(Target& t, CliReport& report, uint64_t listedBytes, int event, uint64_t value,
                 const std::string& text) {
    if (event == media::CP_EVT_BYTES) {
        t.currentBytes = value;
    } else if (event == media::CP_EVT_FILE_DONE) {
        t.currentBytes = 0;
        if (value != 0) {
            ++t.filesDone;
            t.doneBytes += value == 0xFFFFFFFFu ? 0 : value;
            report.FileDone(t.job, text);
        } else {
            report.FileFailed(t.job, text, "copy-failed", "이동식 저장매체에 복사하지 못한 파일입니다");
        }
    } else if (event == media::CP_EVT_VERIFY_START) {
        t.verifying = true;
        report.Phase(t.job, "verify", static_cast<int>(value), listedBytes);
    } else if (event == media::CP_EVT_VERIFY_BYTES) {
        t.verifiedBytes = value;
    } else if (event == media::CP_EVT_VERIFY_FAILED) {
        report.FileFailed(t.job, text, media::ReadBackFaultCode(static_cast<media::ReadBackFault>(value)),
                          "이동식 저장매체에서 다시 읽은 내용이 받은 파일과 다릅니다");
    }
}

// One medium from start to end, on its own thread: the medium phase every face runs, its events
// told on the medium's job.
void InstallOnto(Target& t, workflow::MediumJob job, CliReport& report) {
    job.medium = t.medium;
    const uint64_t bytes = job.bytes;
    const int files = static_cast<int>(job.list.size());
    workflow::MediumPhasePorts ports;
    ports.preparing = [&](workflow::Preparation step) {
        report.Phase(t.job, step == workflow::Preparation::kFormat ? "format" : "clear");
    };
    ports.copying = [&] { report.Phase(t.job, "copy", files, bytes); };
    ports.copy.event = [&](int event, uint64_t value, const std::string& text) {
        OnCopyEvent(t, report, bytes, event, value, text);
    };
    // The window's notices (a medium gone, a medium busy) are told here by the medium's end (Settle),
    // each as what it is.
    ports.copy.notice = [](const std::string&) {};
    ports.interrupted = [] { return platform::InterruptRequested(); };
    t.phase = workflow::RunMediumPhase(job, workflow::RealProbes(app::AppSettings().downloadPath), ports);
    if (!t.phase.prepared && !t.phase.interrupted) {
        const app::FailureTexts& texts = app::TextsFor(t.phase.outcome.reason);
        report.Error(t.job, std::string(texts.cliLine), std::string(texts.cliCode));
    }
}

// Runs every medium's thread and shows their progress until all have ended.
void InstallAll(std::vector<Target>& targets, const workflow::MediumJob& job, CliReport& report) {
    std::atomic<int> running{0};
    std::vector<std::thread> threads;
    for (Target& t : targets) {
        if (t.upToDate)
            continue;
        ++running;
        threads.emplace_back([&t, &job, &report, &running] {
            InstallOnto(t, job, report);
            --running;
        });
    }
    const auto progress = [&targets, &report] {
        for (const Target& t : targets)
            report.Progress(t.job,
                            t.verifying.load() ? t.verifiedBytes.load()
                                               : t.doneBytes.load() + t.currentBytes.load(),
                            t.filesDone.load());
    };
    while (running.load() > 0) {
        if (platform::InterruptRequested())
            media::RequestStopAfterCurrentFile();
        progress();
        report.Draw();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    for (std::thread& thread : threads)
        thread.join();
    progress();
}

// How one medium ended, told on its job; its outcome as the server is told it.
app::UpdateOutcome Settle(Target& t, int listed, CliReport& report) {
    app::UpdateOutcome result;
    result.listed = listed;
    result.mediumRoot = t.root;
    if (t.upToDate) {
        report.End(t.job, {"up-to-date", listed, listed, 0, 0});
        result.kind = app::OutcomeKind::kCopied;
        result.good = listed;
        return result;
    }
    const workflow::MediumPhaseOutcome& phase = t.phase;
    const media::InstallOutcome& o = phase.copy;
    const bool complete = phase.outcome.Succeeded();
    // An interrupt is reported as the user's cancel (no outcome kind).
    const bool interrupted = phase.interrupted || (platform::InterruptRequested() && !complete);
    if (!interrupted)
        result = phase.outcome;
    if (interrupted) {
        report.Error(t.job,
                     phase.prepared ? "중단되었습니다. 이 매체에는 업데이트 기록이 없으니 다시 설치해 주세요."
                                    : "중단되었습니다. 이동식 저장매체는 그대로입니다.",
                     "interrupted");
    } else if (phase.prepared && !complete) {
        const app::FailureTexts& texts = app::TextsFor(result.reason);
        const bool counted = result.reason == app::FailureReason::kCopyIncomplete;
        // A card pulled out is named as such; the reason stays the copy that did not complete.
        report.Error(
            t.job,
            o.driveGone && counted ? "이동식 저장매체가 분리되었습니다. 다시 연결한 후 설치해 주세요."
                                   : std::string(texts.cliLine),
            (o.driveGone && counted ? std::string("medium-gone") : std::string(texts.cliCode)) +
                (counted ? ": " + std::to_string(listed - o.good) + " of " + std::to_string(listed) + " files"
                         : std::string()));
    }
    report.End(t.job, {complete      ? "ok"
                       : interrupted ? "interrupted"
                                     : "failed",
                       listed, o.good, static_cast<int>(o.failed.size()), t.doneBytes.load()});
    return result;
}

// The run's outcome, as the window reports it.
void TellServer(const app::ResultReport& result) {
    service::ServiceCallTimeLimit limit(kReportSeconds); // Ctrl-C must not cut the report short
    workflow::ReportResult(result.code, result.message);
}

// The media that already carry the latest update are left alone.
void MarkUpToDate(std::vector<Target>& targets) {
    std::string firmware, map;
    {
        service::UpdateFacts& f = service::Facts();
        std::lock_guard lock(f.mutex); // the latest versions
        firmware = f.latest.firmware;
        map = f.latest.map;
    }
    for (Target& t : targets) {
        const media::MediumRecords r = media::ReadMediumRecords(t.root);
        t.upToDate =
            workflow::IsMediumCurrentFor(r.sdVersion, r.firmwareVersion, r.mapVersion, firmware, map);
    }
}

// Files still to download before an install. A listed record does not count: the download writes
// the vehicle's own records over it, and the install writes the medium's records itself.
int MissingFiles(const download::FileListStore& store) {
    int missing = 0;
    for (int i = 0; i < store.Count(); ++i) {
        const download::FileEntry* e = store.At(i);
        if (e && e->needsDownload &&
            !media::IsRecordPath(std::string_view(e->localPath, strnlen(e->localPath, sizeof e->localPath))))
            ++missing;
    }
    return missing;
}

int Install(const std::string& model, const std::string& submodel, std::vector<Target>& targets,
            const std::string& how, CliReport& report) {
    const auto failAll = [&](const std::string& message, const char* code) {
        for (const Target& t : targets)
            report.Error(t.job, message, code);
        return kExitFailure;
    };
    CliSession session;
    download::FileListTotals totals;
    app::FailureReason failure;
    const int fetched = FetchUpdate(model, submodel, session, report, 0, totals, failure);
    if (fetched < 0) {
        if (failure != app::FailureReason::kNone) {
            app::UpdateOutcome failed;
            failed.kind = app::OutcomeKind::kFailed;
            failed.reason = failure;
            TellServer(app::ResultReportFor(failed));
        }
        return kExitFailure;
    }
    // Media that carry the update already need nothing downloaded, as in the window.
    MarkUpToDate(targets);
    const bool allCurrent =
        std::all_of(targets.begin(), targets.end(), [](const Target& t) { return t.upToDate; });
    const int missing = MissingFiles(download::FileLists());
    if (!allCurrent && missing > 0)
        return failAll(std::to_string(missing) + "개 파일을 아직 받지 않았습니다. 먼저 mirevo-cli download " +
                           model + " " + submodel + "를 실행해 주세요.",
                       "not-downloaded");
    // Nothing is formatted or cleared for an update without files, nor after an interrupt.
    if (totals.entryCount == 0)
        return failAll("업데이트에 파일이 없습니다. 이동식 저장매체는 그대로입니다.", "empty-update");
    if (platform::InterruptRequested())
        return failAll("중단되었습니다. 이동식 저장매체는 그대로입니다.", "interrupted");

    const download::FileListStore& store = download::FileLists();
    workflow::MediumJob job;
    job.preparation = how == "--format"  ? workflow::Preparation::kFormat
                      : how == "--clear" ? workflow::Preparation::kClear
                                         : workflow::Preparation::kNone;
    job.list = media::InstallListFromStore(store);
    job.source = store.VehicleFolder();
    job.bytes = store.TotalBytes();
    job.verify = app::AppSettings().verifyAfterCopy;
    InstallAll(targets, job, report);
    bool allUpToDate = true;
    std::optional<app::UpdateOutcome> told; // the first medium that did not get the update
    for (Target& t : targets) {
        const app::UpdateOutcome settled = Settle(t, static_cast<int>(job.list.size()), report);
        allUpToDate = allUpToDate && t.upToDate;
        if (!told || (told->Succeeded() && !settled.Succeeded()))
            told = settled;
    }
    TellServer(allUpToDate ? app::ResultReport{1, app::kReportAlreadyCurrent} : app::ResultReportFor(*told));
    return !told->Succeeded() ? kExitFailure : allUpToDate ? kExitNothingToDo : kExitOk;
}

// The words of the command line: two names, the roots, and at most one way to prepare.
bool ParseInstall(const std::vector<std::string>& args, std::vector<std::string>& words,
                  std::vector<std::string>& to, std::string& how) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size()) {
            to.push_back(args[++i]);
        } else if (args[i] == "--format" || args[i] == "--clear") {
            if (!how.empty())
                return false;
            how = args[i];
        } else {
            words.push_back(args[i]);
        }
    }
    return words.size() == 2 && !to.empty();
}

// The medium roots named; false (after the message) for one that is no drive and one named twice.
bool ResolveRoots(const std::vector<std::string>& to, std::vector<Target>& targets, CliContext& context) {
    targets = std::vector<Target>(to.size());
    std::vector<platform::VolumeIdentity> named; // "E:" and "e:" are one medium, so is a second name
    for (size_t i = 0; i < to.size(); ++i) {
        const std::string root = DriveRootArgument(to[i]);
        if (root.empty() || !platform::IsDirectory(root)) {
            Fail(context, to[i] + "은(는) 드라이브나 선언된 볼륨의 폴더가 아닙니다. (not a drive root)");
            return false;
        }
        const media::Medium medium = media::DescribeMedium(root);
        for (size_t j = 0; j < i; ++j) {
            const bool sameVolume = !medium.Empty() && named[j].device == medium.identity.device &&
                                    named[j].inode == medium.identity.inode;
            if (targets[j].root == root || sameVolume) {
                Fail(context, to[i] + ": 같은 매체를 두 번 지정했습니다. (named twice)");
                return false;
            }
        }
        named.push_back(medium.identity);
        targets[i].root = root;
        targets[i].medium = medium;
        targets[i].job = i;
    }
    return true;
}

int RunInstall(const std::vector<std::string>& args, CliContext& context) {
    std::vector<std::string> words, to;
    std::string how;
    if (!ParseInstall(args, words, to, how))
        return UsageError(context, kUsage);
    if (app::AppSettings().serverUrl.empty())
        return Fail(context,
                    "업데이트 서버가 정해지지 않았습니다. --server HOST[:PORT]를 주거나 UPDATE_SERVER_URL을 "
                    "설정해 주세요. (no-server)");
    std::vector<Target> targets;
    if (!ResolveRoots(to, targets, context))
        return kExitFailure;
    {
        media::ChosenDrives& d = media::Drives();
        std::lock_guard lock(d.mutex); // the selected and install drives
        d.selectedDrive = targets[0].root;
        d.installDrive = targets[0].root.substr(0, 2);
    }
    std::vector<std::string> names;
    for (const Target& t : targets)
        names.push_back(t.root.substr(0, 2));
    media::ConnectDownloadEngine();
    QuietEngineMessages();
    CliReport report(context, names);
    return report.Summary(Install(words[0], words[1], targets, how, report));
}

const CliRegistration kRegistration{
    "install", kUsage, "put a downloaded update onto one or more media and write their records", RunInstall};

} // namespace
} // namespace cli
