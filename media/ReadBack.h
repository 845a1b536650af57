#pragma once
// Proof that a medium holds what a file list says: every listed file is read back from the
// device and compared with the list by size and CRC-32. The file's cached pages are dropped
// before it is read, so the bytes come from the card itself: a failing or fake-capacity card,
// which silently loses what lies past its real size, cannot hide behind the system's cache.
//
// Runs on the caller's thread (a worker's, or a command's); the hooks are called on it.
#include "platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace media {

struct ReadBackEntry {
    std::string path; // as listed, below the medium's root ("/NAVI/a.bin" or "\\NAVI\\a.bin")
    uint64_t size = 0;
    uint32_t crc = 0;     // 0: the list gives none, the size alone decides
    bool refused = false; // the list's path or size cannot be stored: never on the medium
};

enum class ReadBackFault {
    kNone,
    kMissing,     // no such file on the medium
    kSizeDiffers, // the file is longer or shorter than listed
    kCrcDiffers,  // same size, other bytes
    kUnreadable,  // the device failed a read
    kBadEntry,    // a refused list entry
};

struct ReadBackResult {
    std::string path;
    ReadBackFault fault = ReadBackFault::kNone;
    uint64_t listedSize = 0;
    uint32_t listedCrc = 0;
    uint64_t foundSize = 0;
    uint32_t foundCrc = 0; // when the file was read whole
    platform::Error error = platform::kOk;
};

struct ReadBackProgress {
    size_t fileIndex = 0; // of the file being read
    size_t fileCount = 0;
    uint64_t bytesDone = 0; // of all files so far, the listed sizes of the files passed over included
    uint64_t totalBytes = 0;
    std::string path;
};

struct ReadBackHooks {
    std::function<void(const ReadBackProgress&)> progress; // when a file starts and after every MiB read
    std::function<void(const ReadBackResult&)> fileDone;   // after every file, matched or not
    std::function<bool()> stop;                            // asked before every file and every MiB
};

struct ReadBackReport {
    size_t fileCount = 0;
    size_t matched = 0;
    uint64_t bytesRead = 0;
    bool stopped = false; // a stop came before the last file was done: nothing is proven
    std::vector<ReadBackResult> faults;
    bool Passed() const { return !stopped && faults.empty() && matched == fileCount; }
};

// root: the medium's drive root ("E:\\") or a folder in program form.
ReadBackReport ReadBackFiles(std::string_view root, const std::vector<ReadBackEntry>& entries,
                             const ReadBackHooks& hooks = {});

// The fault in a few words: English ("CRC differs") and Korean ("CRC가 다름").
const char* ReadBackFaultCode(ReadBackFault fault);
const char* ReadBackFaultText(ReadBackFault fault);

} // namespace media
