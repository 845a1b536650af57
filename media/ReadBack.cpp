/*
 * Reads listed files back one after another and sorts each into matched or faulty. ReadBackFiles
 * owns the report and the progress; Reader works on both through references, checks one file at a
 * time and adds to them as bytes come in. A stop is recorded in the report, and each level looks
 * there before it trusts a result. Faults do not end the run: the next file is still checked.
 */
#include "media/ReadBack.h"

#include "download/Crc32.h"
#include "download/ListPath.h"
#include "platform/Files.h"
#include "platform/Folder.h"

namespace media {

namespace {

// The bytes read between two progress reports and stop checks.
constexpr uint64_t kStep = 1u << 20;

// Holds references only, so the hooks, progress and report must outlive it.
class Reader {
  public:
    Reader(const ReadBackHooks& hooks, ReadBackProgress& progress, ReadBackReport& report)
        : m_hooks(hooks), m_progress(progress), m_report(report) {}

    // Once the hook has said stop, the answer sticks and the hook is not asked again.
    bool Stopped() {
        m_report.stopped = m_report.stopped || (m_hooks.stop && m_hooks.stop());
        return m_report.stopped;
    }

    // Goes from cheap to costly: the entry itself, existence, the size the file system reports,
    // and only then the content. The first fault found is the one returned.
    ReadBackResult Check(std::string_view root, const ReadBackEntry& entry) {
        ReadBackResult result;
        result.path = entry.path;
        result.listedSize = entry.size;
        result.listedCrc = entry.crc;
        if (entry.refused)
            return Fault(result, ReadBackFault::kBadEntry);
        const std::string file = download::JoinVehiclePath(root, entry.path);
        const platform::FileInfo info = platform::GetFileInfo(file);
        if (!info.exists || info.isDirectory)
            return Fault(result, ReadBackFault::kMissing);
        result.foundSize = info.size;
        if (info.size != entry.size)
            return Fault(result, ReadBackFault::kSizeDiffers);
        platform::File in;
        result.error = platform::OpenRegularFile(file, in); // never a link, FIFO or device
        // The cached pages must go before the first read, or the CRC could be taken from memory
        // instead of the device. A failure to drop them is reported as unreadable.
        if (result.error == platform::kOk)
            result.error = in.DropCachedPages();
        if (result.error == platform::kOk)
            result.error = ReadAll(in, result);
        if (result.error != platform::kOk)
            return Fault(result, ReadBackFault::kUnreadable);
        // A stopped read comes back with fault kNone although nothing was compared; the caller
        // must look at report.stopped before it counts the file as matched.
        if (m_report.stopped)
            return result;
        // foundSize is now the count of bytes actually read, no longer the size the file system
        // gave, so a file that ended early is caught here even when the first size test passed.
        if (result.foundSize != entry.size)
            return Fault(result, ReadBackFault::kSizeDiffers);
        if (entry.crc != 0 && result.foundCrc != entry.crc)
            return Fault(result, ReadBackFault::kCrcDiffers);
        return result;
    }

  private:
    static ReadBackResult& Fault(ReadBackResult& result, ReadBackFault fault) {
        result.fault = fault;
        return result;
    }

    // The whole file through the CRC, reporting every step; a stop leaves it unfinished.
    platform::Error ReadAll(platform::File& in, ReadBackResult& result) {
        // On entry bytesDone holds the listed bytes of the earlier files; this file's count is
        // added on top of it.
        const uint64_t start = m_progress.bytesDone;
        uint64_t count = 0;
        uint32_t crc = 0;
        for (;;) {
            if (Stopped())
                return platform::kOk;
            uint64_t got = 0;
            // crc is passed in and out, so it runs on over all steps. No bytes without an error
            // means the end of the file.
            if (const platform::Error e = download::Crc32Read(in, kStep, &crc, &got); e != platform::kOk)
                return e;
            if (got == 0)
                break;
            count += got;
            m_report.bytesRead += got;
            m_progress.bytesDone = start + count;
            if (m_hooks.progress)
                m_hooks.progress(m_progress);
        }
        // Set only when the end was reached. After a stop or a read error foundSize keeps the file
        // system's figure and foundCrc stays 0.
        result.foundSize = count;
        result.foundCrc = crc;
        return platform::kOk;
    }

    const ReadBackHooks& m_hooks;
    ReadBackProgress& m_progress;
    ReadBackReport& m_report;
};

} // namespace

// An empty list gives a report that passes, with 0 of 0 matched.
ReadBackReport ReadBackFiles(std::string_view root, const std::vector<ReadBackEntry>& entries,
                             const ReadBackHooks& hooks) {
    ReadBackReport report;
    report.fileCount = entries.size();
    ReadBackProgress progress;
    progress.fileCount = entries.size();
    // Refused and missing entries count too, in step with `passed` below, so the progress still
    // ends at the total.
    for (const ReadBackEntry& e : entries)
        progress.totalBytes += e.size;
    Reader reader(hooks, progress, report);
    uint64_t passed = 0; // listed bytes of the files before the current one
    for (size_t i = 0; i < entries.size() && !reader.Stopped(); ++i) {
        progress.fileIndex = i;
        progress.path = entries[i].path;
        progress.bytesDone = passed;
        if (hooks.progress)
            hooks.progress(progress);
        const ReadBackResult result = reader.Check(root, entries[i]);
        if (report.stopped)
            break; // a file read in part proves nothing either way
        // Adds the listed size, whatever was really read. With files of 100, 50 and 30 bytes and
        // the second one missing, the third starts at 150 of 180.
        passed += entries[i].size;
        if (result.fault == ReadBackFault::kNone)
            ++report.matched;
        else
            report.faults.push_back(result);
        if (hooks.fileDone)
            hooks.fileDone(result);
    }
    return report;
}

const char* ReadBackFaultCode(ReadBackFault fault) {
    switch (fault) {
    case ReadBackFault::kNone:
        return "matches";
    case ReadBackFault::kMissing:
        return "missing";
    case ReadBackFault::kSizeDiffers:
        return "size differs";
    case ReadBackFault::kCrcDiffers:
        return "CRC differs";
    case ReadBackFault::kUnreadable:
        return "unreadable";
    case ReadBackFault::kBadEntry:
        return "unusable list entry";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

const char* ReadBackFaultText(ReadBackFault fault) {
    switch (fault) {
    case ReadBackFault::kNone:
        return "일치";
    case ReadBackFault::kMissing:
        return "파일 없음";
    case ReadBackFault::kSizeDiffers:
        return "크기가 다름";
    case ReadBackFault::kCrcDiffers:
        return "CRC가 다름";
    case ReadBackFault::kUnreadable:
        return "읽을 수 없음";
    case ReadBackFault::kBadEntry:
        return "목록 항목 오류";
    }
    return "?";
}

} // namespace media
