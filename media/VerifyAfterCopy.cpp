/*
 * Reads the copied files back from the target and settles the outcome of the copy. The install
 * list becomes the expected entries, and each fault reported is logged, sent as an event and moved
 * from good to failed. A fault also leads to a check of the source file, which separates a bad
 * download from a bad medium.
 */
#include "media/VerifyAfterCopy.h"

#include "base/DebugLog.h"
#include "base/PathRules.h"
#include "download/CCachedCRCChecker.h"
#include "download/Crc32.h"
#include "media/ReadBack.h"
#include "platform/Files.h"

namespace media {
namespace {

// A copy that reads back other bytes than listed may have copied them faithfully: from a
// downloaded file that rotted behind the size and time the CRC cache trusts. The source decides.
bool SourceDamaged(const InstallParam& param, const ReadBackResult& fault) {
    // Only differing content can stem from the source; other faults are left to the medium.
    if (fault.fault != ReadBackFault::kCrcDiffers && fault.fault != ReadBackFault::kSizeDiffers)
        return false;
    const std::string source = base::JoinUnderRoot(param.sourceRoot, fault.path);
    const platform::FileInfo info = platform::GetFileInfo(source);
    uint32_t crc = 0;
    // The size is compared first, which spares the CRC run when it already differs. A listed CRC
    // of 0 is not compared, and a source that is missing or cannot be read does not count as
    // damaged.
    return info.exists && (info.size != fault.listedSize ||
                           (fault.listedCrc != 0 && download::FileCrc32(source, &crc) == platform::kOk &&
                            crc != fault.listedCrc));
}

} // namespace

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
    bool forgotten = false;
    for (const ReadBackResult& fault : report.faults) {
        base::LogBoth("[InstallWorker][ERR] verify %s : %s", fault.path.c_str(),
                      ReadBackFaultCode(fault.fault));
        hooks.event(CP_EVT_VERIFY_FAILED, static_cast<uint64_t>(fault.fault), fault.path);
        const bool damaged = SourceDamaged(param, fault);
        if (damaged) {
            base::LogBoth("[InstallWorker][ERR] %s : the downloaded file no longer matches the list; it is "
                          "downloaded again on the next run",
                          fault.path.c_str());
            // Forget stands on the left of || so that it runs for every damaged file, even once
            // forgotten is true; the cache is then saved once, after the loop.
            forgotten = download::CrcCache().Forget(fault.path) || forgotten;
        }
        outcome.failed.push_back(
            {fault.path, damaged ? CopyFailure::kSourceDamaged : CopyFailure::kVerifyFailed});
        --outcome.good;
    }
    if (forgotten)
        download::CrcCache().Save();
    // Faults found before the stop are already in outcome; verified is left as it was.
    if (report.stopped) {
        outcome.stopped = true;
        return false;
    }
    hooks.event(CP_EVT_VERIFY_BYTES, report.bytesRead, {});
    outcome.verified = report.Passed();
    return outcome.verified;
}

} // namespace media
