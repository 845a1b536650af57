#include "media/VerifyAfterCopy.h"

#include "base/DebugLog.h"
#include "media/ReadBack.h"

namespace media {

bool VerifyAfterCopy(const InstallParam& param, const VerifyHooks& hooks, InstallOutcome& outcome) {
    std::vector<ReadBackEntry> entries;
    entries.reserve(param.list.size());
    for (const InstallEntry& e : param.list)
        entries.push_back({e.relativePath, e.size, e.crc, false});
    hooks.event(CP_EVT_VERIFY_START, entries.size(), {});
    ReadBackHooks readBack;
    readBack.progress = [&hooks](const ReadBackProgress& p) {
        hooks.event(CP_EVT_VERIFY_BYTES, p.bytesDone, {});
    };
    readBack.stop = hooks.stop;
    const ReadBackReport report = ReadBackFiles(param.targetRoot, entries, readBack);
    for (const ReadBackResult& fault : report.faults) {
        base::LogBoth("[InstallWorker][ERR] verify %s : %s", fault.path.c_str(),
                      ReadBackFaultCode(fault.fault));
        hooks.event(CP_EVT_VERIFY_FAILED, static_cast<uint64_t>(fault.fault), fault.path);
        outcome.failed.push_back({fault.path, CopyFailure::kVerifyFailed});
        --outcome.good;
    }
    if (report.stopped) {
        outcome.stopped = true;
        return false;
    }
    hooks.event(CP_EVT_VERIFY_BYTES, report.bytesRead, {});
    outcome.verified = report.Passed();
    return outcome.verified;
}

} // namespace media
