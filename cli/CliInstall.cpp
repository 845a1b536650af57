// mirevo-cli install MODEL SUBMODEL --to ROOT [--format | --clear]: puts a downloaded update (see
// "download") onto a medium. The medium is formatted FAT32 or cleared of the seven update paths
// first when asked, every file is copied, flushed and checked, and the medium's records are
// written last. Exits 0 only when every file was copied and checked and the records are on the
// medium. Ctrl-C or SIGTERM lets the file in hand finish, then stops with exit code 1; the medium
// then carries no records. An interrupt before the formatting or clearing leaves the medium untouched.
#include "app/AppState.h"
#include "cli/CliCommand.h"
#include "cli/CliDrive.h"
#include "cli/CliProgress.h"
#include "cli/CliSession.h"
#include "download/FetchFileLists.h"
#include "download/FileListStore.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaClear.h"
#include "media/MediaDownloadLink.h"
#include "media/MediaRecordReader.h"
#include "media/MediaSeams.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Volumes.h"
#include "service/ServiceApi.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"
#include "workflow/versions/VersionRecord.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace cli {
namespace {

const char* const kUsage = "install MODEL SUBMODEL --to ROOT [--format | --clear]";

struct CopyProgress {
    std::atomic<int> good{0};
    std::atomic<int> failed{0};
    std::atomic<int> stopped{0};
    std::atomic<uint64_t> doneBytes{0};    // of the files finished
    std::atomic<uint64_t> currentBytes{0}; // of the file being copied
    std::mutex mutex;
    std::string currentFile;
    std::vector<std::string> failures;
};
CopyProgress* g_copy = nullptr;

void OnCopyEvent(int event, uint32_t value, uint32_t value2, const char* text) {
    CopyProgress& p = *g_copy;
    if (event == media::CP_EVT_BYTES) {
        p.currentBytes = static_cast<uint64_t>(value2) << 32 | value;
    } else if (event == media::CP_EVT_FILE_BEGIN) {
        std::lock_guard lock(p.mutex);
        p.currentFile = text ? text : "";
    } else if (event == media::CP_EVT_FILE_DONE) {
        p.currentBytes = 0;
        if (value != 0) {
            ++p.good;
            p.doneBytes += value == 0xFFFFFFFFu ? 0 : value;
        } else {
            ++p.failed;
            std::lock_guard lock(p.mutex);
            p.failures.push_back(text ? text : "");
        }
    } else if (event == media::CP_EVT_STOPPED) {
        p.stopped = 1;
    }
}

bool SelectVehicle(const std::string& model, const std::string& submodel, const std::string& token) {
    for (const workflow::ModelEntry& m : workflow::ParseModelList(service::NAVI_SVAPI_MODEL_LIST(token))) {
        for (const workflow::SubmodelEntry& s : m.submodels) {
            if (m.code == model && s.code == submodel) {
                workflow::SetSelection(workflow::SelectionFromRows(m, s));
                return true;
            }
        }
    }
    return false;
}

// The medium is made ready as asked; false (after the message) when it cannot take the update.
bool PrepareMedium(const std::string& root, const std::string& how, uint64_t needed, CliContext& context) {
    if (how == "--format") {
        context.err << "formatting " << root << " (FAT32)\n";
        if (!media::FormatDrive(root[0], "", "FAT32", true)) {
            Fail(context,
                 "FAT32 포맷을 하는 데 실패하였습니다. 이동식 저장매체를 확인해 주세요. (format failed)");
            return false;
        }
    } else if (how == "--clear") {
        context.err << "clearing the update folders of " << root << "\n";
        const int result =
            media::ClearMedia(media::ClearRequestFor(root, download::FileLists().TotalBytes()));
        if (result == media::kClearNoFreeSpaceInfo) {
            Fail(context, "업데이트 할 이동식 저장매체를 읽는데 실패했습니다. (cannot read the medium)");
            return false;
        }
        if (result == media::kClearNotEnoughSpace) {
            Fail(context, "업데이트 할 이동식 저장매체의 남은 용량이 부족합니다. [2] (not enough space)");
            return false;
        }
        return true;
    }
    platform::FreeSpace space;
    if (platform::GetFreeSpace(root, space) == platform::kOk && how == "--format" &&
        space.available < needed) {
        Fail(context,
             "업데이트 할 이동식 저장매체의 남은 용량이 부족합니다. (not enough space after formatting)");
        return false;
    }
    return true;
}

void DrawProgress(CopyProgress& p, uint64_t total, bool terminal, std::ostream& out) {
    const uint64_t done = p.doneBytes.load() + p.currentBytes.load();
    std::string file;
    {
        std::lock_guard lock(p.mutex);
        file = cli::FileNameOf(p.currentFile);
    }
    cli::PrintProgressLine(out, terminal, done, total, std::to_string(p.good.load()) + " files", file);
}

// Runs the copy worker and waits for it. Ctrl-C or a termination request lets the file in hand
// finish, then the copy ends without records.
void CopyOntoMedium(const std::string& root, CopyProgress& progress, CliContext& context) {
    download::FileListStore& store = download::FileLists();
    const bool terminal = !context.json && platform::IsTerminal(1);
    g_copy = &progress;
    media::RegisterCopyReporter(OnCopyEvent);
    media::SetCopyBytesReporter(OnCopyEvent);
    media::StartInstall(media::InstallListFromStore(store), store.VehicleFolder(), root);
    while (!media::InstallWorkerSlot().WaitFor(250)) {
        if (platform::InterruptRequested())
            media::RequestStopAfterCurrentFile();
        if (terminal)
            DrawProgress(progress, store.TotalBytes(), terminal, context.out);
    }
    if (terminal)
        context.out << "\n";
    media::RegisterCopyReporter(nullptr);
    media::SetCopyBytesReporter(nullptr);
    g_copy = nullptr;
}

int Install(const std::string& model, const std::string& submodel, const std::string& root,
            const std::string& how, CliContext& context) {
    CliSession session;
    if (session.Token().empty())
        return Fail(context, "the update server opened no session");
    app::App().accessToken = session.Token();
    if (!SelectVehicle(model, submodel, session.Token()))
        return Fail(context, "no vehicle " + model + " " + submodel + " in the catalogue");
    if (workflow::RefreshLocalVersionRecord() != 1 || app::App().latest.updateId.empty())
        return Fail(context, "no latest version for " + model + " " + submodel);
    workflow::InstallVehicleNameProvider();
    download::FileListTotals totals;
    const int fetched = download::FetchFileLists(&totals);
    if (fetched < 0)
        return Fail(context, "the file lists could not be fetched");
    if (fetched > 0 || totals.needDownloadCount > 0)
        return Fail(context, std::to_string(totals.needDownloadCount) +
                                 " files are not downloaded yet: run mirevo-cli download " + model + " " +
                                 submodel + " first");
    // Nothing is formatted or cleared for an update without files, nor after an interrupt.
    if (totals.entryCount == 0)
        return Fail(context, "the update lists no files; the medium was not touched");
    if (platform::InterruptRequested())
        return Fail(context, "interrupted; the medium was not touched");
    if (!PrepareMedium(root, how, download::FileLists().TotalBytes(), context))
        return kExitFailure;
    if (platform::InterruptRequested())
        return Fail(context, "interrupted; install again to finish the medium");

    CopyProgress progress;
    CopyOntoMedium(root, progress, context);
    for (const std::string& f : progress.failures)
        context.err << "mirevo-cli: not copied: " << Printable(f) << "\n";
    const bool recorded =
        media::ReadFirmwareRecord(root + "swversion\\swversion.info", root + "swversion\\sdversion.info");
    const bool complete = progress.stopped.load() == 0 && progress.failed.load() == 0 &&
                          progress.good.load() == totals.entryCount && recorded;
    context.err << progress.good.load() << " of " << totals.entryCount << " files copied and checked"
                << (recorded ? "; medium records: " + Printable(app::App().mediaFirmwareVersion)
                             : "; the medium carries no records")
                << "\n";
    if (!complete && platform::InterruptRequested())
        context.err << "mirevo-cli: interrupted; install again to finish the medium\n";
    return complete ? kExitOk : kExitFailure;
}

int RunInstall(const std::vector<std::string>& args, CliContext& context) {
    std::vector<std::string> words;
    std::string to, how;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--to" && i + 1 < args.size()) {
            to = args[++i];
        } else if (args[i] == "--format" || args[i] == "--clear") {
            if (!how.empty())
                return UsageError(context, kUsage);
            how = args[i];
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2 || to.empty())
        return UsageError(context, kUsage);
    if (app::App().settings.serverUrl.empty())
        return Fail(context, "no update server: set UPDATE_SERVER_URL or pass --server HOST[:PORT]");
    const std::string root = DriveRootArgument(to);
    if (root.empty() || !platform::IsDirectory(root))
        return Fail(context, to + " is not a drive root or the folder of a declared volume");
    {
        app::AppState& s = app::App();
        std::lock_guard lock(s.mutex);
        s.selectedDrive = root;
        s.installDrive = root.substr(0, 2);
    }
    media::SetDebugOutput(false);
    media::ConnectDownloadEngine();
    platform::InstallInterruptFlag();
    return Install(words[0], words[1], root, how, context);
}

const CliRegistration kRegistration{
    "install", kUsage, "put a downloaded update onto a medium and write its records", RunInstall};

} // namespace
} // namespace cli
