// mirevo-cli verify DRIVE: checks a medium against the file lists of the vehicle its records
// name, as the download folder keeps them (no server is asked): every listed file is read back
// from the device and compared by size and CRC-32. Exits 0 when every file matches; 1 names each
// missing or different file.
#include "app/AppState.h"
#include "app/Settings.h"
#include "cli/CliCommand.h"
#include "cli/CliDrive.h"
#include "cli/CliJson.h"
#include "cli/CliProgress.h"
#include "media/MediaRecordReader.h"
#include "media/MediumRecordsRead.h"
#include "media/VehicleLists.h"
#include "platform/Console.h"
#include "platform/Files.h"

#include <cstdio>
#include <memory>

namespace cli {
namespace {

const char* const kUsage = "verify DRIVE";

// Pads to eight digits, so 255 gives "000000FF" and CRCs line up when compared by eye.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// "(size differs: 100 bytes, listed 120)" and the like.
std::string FaultDetail(const media::ReadBackResult& r) {
    // The fault's code comes first, and the three faults below add their figures to it. Any other
    // fault is told by its code alone.
    std::string detail = media::ReadBackFaultCode(r.fault);
    if (r.fault == media::ReadBackFault::kSizeDiffers)
        detail += ": " + std::to_string(r.foundSize) + " bytes, listed " + std::to_string(r.listedSize);
    else if (r.fault == media::ReadBackFault::kCrcDiffers)
        detail += ": " + Hex(r.foundCrc) + ", listed " + Hex(r.listedCrc);
    else if (r.fault == media::ReadBackFault::kUnreadable)
        detail += ": error " + std::to_string(static_cast<int>(r.error));
    return detail;
}

// Why no lists could be had; an empty text when they could.
std::string ListsFailure(const media::VehicleLists& lists, const std::string& firmware) {
    switch (lists.found) {
    case media::ListsFound::kFound:
        // Lists that were found but name no file count as a failure too; otherwise a check of
        // nothing would pass.
        return lists.files.empty()
                   ? "다운로드한 파일 목록에 파일이 없습니다. 다시 다운로드해 주세요. (empty file lists)"
                   : "";
    case media::ListsFound::kNoVehicle:
        return "다운로드 폴더에 이 매체의 차량(" + firmware +
               ") 파일 목록이 없습니다. 먼저 이 차량의 업데이트를 다운로드해 주세요. (no file lists)";
    case media::ListsFound::kNoLists:
        return "다운로드 폴더에 파일 목록이 없습니다. 먼저 이 차량의 업데이트를 다운로드해 주세요. (no file "
               "lists: " +
               lists.listFile + ")";
    case media::ListsFound::kUnreadable:
        // Leaves the switch for the text after it, which also serves a value that none of the
        // cases names.
        break;
    }
    return "다운로드 폴더의 파일 목록을 읽을 수 없습니다. 다시 다운로드해 주세요. (file list unreadable: " +
           lists.listFile + ")";
}

// On a terminal, one line redrawn when a file starts and every 8 MB; it ends at 100 % when all
// was read.
media::ReadBackHooks Hooks(std::ostream& out) {
    media::ReadBackHooks hooks;
    // Both hooks share this record of the last drawn progress. They run after this function has
    // returned, so it lives on the heap and is owned by the lambdas; out is held by reference and
    // must outlive them.
    auto last = std::make_shared<media::ReadBackProgress>();
    // No real file has this index, so the first progress call differs from it and draws at once.
    last->fileIndex = SIZE_MAX;
    hooks.progress = [&out, last](const media::ReadBackProgress& p) {
        constexpr uint64_t kStep = 8u << 20;
        // Within one file, a line drawn at 10 MB is followed by the next at 18 MB or later. A new
        // file index draws regardless of the bytes.
        if (p.fileIndex == last->fileIndex && p.bytesDone < last->bytesDone + kStep)
            return;
        *last = p;
        PrintProgressLine(out, true, p.bytesDone, p.totalBytes,
                          std::to_string(p.fileIndex + 1) + "/" + std::to_string(p.fileCount) + " files",
                          FileNameOf(p.path));
    };
    hooks.fileDone = [&out, last](const media::ReadBackResult&) {
        // Indexes start at 0: of 12 files the last has index 11. The final step is often smaller
        // than 8 MB and so not drawn, which is why the total is passed as the bytes done. The
        // file's own result plays no part.
        if (last->fileIndex + 1 == last->fileCount)
            PrintProgressLine(
                out, true, last->totalBytes, last->totalBytes,
                std::to_string(last->fileCount) + "/" + std::to_string(last->fileCount) + " files", "");
    };
    return hooks;
}

void PrintJson(const std::string& root, const media::VehicleLists& lists, const media::ReadBackReport& report,
               CliContext& context) {
    Json::Value out(Json::objectValue);
    out["drive"] = root;
    out["vehicle"] = lists.vehicleName;
    out["firmware"] = lists.firmware;
    // A run that did not pass is "interrupted" if it was stopped and "failed" otherwise.
    out["result"] = report.Passed() ? "ok" : report.stopped ? "interrupted" : "failed";
    out["files"] = Json::UInt64(report.fileCount);
    out["matched"] = Json::UInt64(report.matched);
    out["bytes"] = Json::UInt64(report.bytesRead);
    Json::Value faults(Json::arrayValue);
    for (const media::ReadBackResult& r : report.faults) {
        Json::Value f(Json::objectValue);
        f["path"] = r.path;
        f["fault"] = media::ReadBackFaultCode(r.fault);
        f["size"] = Json::UInt64(r.foundSize);
        f["listed_size"] = Json::UInt64(r.listedSize);
        // CRCs are plain numbers here, unlike the hexadecimal text of FaultDetail: 000000FF there
        // is 255 here. Sizes and CRCs are written for every fault, whichever of them differed.
        f["crc"] = Json::UInt(r.foundCrc);
        f["listed_crc"] = Json::UInt(r.listedCrc);
        faults.append(f);
    }
    out["faults"] = faults;
    context.out << JsonLine(out);
}

int Verify(const std::string& root, CliContext& context) {
    // Must succeed before RecordsRead is used below, since the firmware name taken from there
    // picks the lists to compare with.
    if (!media::ReadFirmwareRecord(UnderRoot(root, "swversion\\swversion.info"),
                                   UnderRoot(root, "swversion\\sdversion.info")))
        return Fail(context, "이동식 저장매체에 업데이트 기록이 없습니다. 업데이트를 마친 매체인지 확인해 "
                             "주세요. (no records)");
    const std::string firmware = media::RecordsRead().firmwareRaw;
    const media::VehicleLists lists = media::FindVehicleLists(app::AppSettings().downloadPath, firmware);
    if (const std::string failure = ListsFailure(lists, firmware); !failure.empty())
        return Fail(context, failure);
    // A different firmware name is only a warning, and the check goes on against the lists found.
    // It goes to the error stream, so JSON output stays one object.
    if (lists.firmware != firmware)
        context.err << "mirevo-cli: the download folder holds the lists of " << lists.firmware
                    << "; the medium records " << firmware << "\n";

    const bool terminal = !context.json && platform::IsTerminal(1);
    media::ReadBackHooks hooks;
    if (terminal)
        hooks = Hooks(context.out);
    // Set after the assignment above, which replaces the whole hooks object and would drop it. It
    // is needed in every form, so that Ctrl-C also ends a run without a progress line.
    hooks.stop = [] { return platform::InterruptRequested(); };
    const media::ReadBackReport report = media::ReadBackFiles(root, lists.files, hooks);
    // The progress line has no line break of its own; this keeps the messages below from
    // continuing it.
    if (terminal)
        context.out << "\n";
    // Written before the failure returns below, so a failed or interrupted run gives its object
    // too.
    if (context.json)
        PrintJson(root, lists, report, context);
    // The return value is ignored here: each fault gets its line, and the exit code comes from the
    // checks that follow.
    for (const media::ReadBackResult& r : report.faults)
        Fail(context,
             std::string(media::ReadBackFaultText(r.fault)) + ": " + r.path + " (" + FaultDetail(r) + ")");
    // Comes before the Passed check, so that a stopped run is told as interrupted and not as a
    // medium that differs.
    if (report.stopped)
        return Fail(context, "검증이 중단되었습니다. 다시 실행해 주세요. (interrupted)");
    if (!report.Passed())
        return Fail(context, "이동식 저장매체의 파일 " + std::to_string(report.faults.size()) +
                                 "개가 목록과 다릅니다. 업데이트를 다시 설치해 주세요. (verify failed)");
    if (!context.json)
        context.out << "모든 파일이 목록과 일치합니다: " << report.matched << "개 파일, "
                    << (report.bytesRead >> 20) << " MB (verified " << lists.vehicleName << ")\n";
    return kExitOk;
}

int RunVerify(const std::vector<std::string>& args, CliContext& context) {
    if (args.size() != 1 || args[0].empty())
        return UsageError(context, kUsage);
    const std::string root = MediumRootArgument(args[0]);
    // The message names the argument as it was typed, not the root derived from it.
    if (!platform::IsDirectory(root))
        return Fail(context, "선택된 드라이브를 찾을 수 없습니다. (not found: " + args[0] + ")");
    return Verify(root, context);
}

// RunVerify is reached only through this object; nothing else here calls it.
const CliRegistration kRegistration{
    "verify", kUsage, "read a medium's files back and check them against the downloaded file lists",
    RunVerify};

} // namespace
} // namespace cli
