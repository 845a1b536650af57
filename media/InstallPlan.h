#pragma once
// What a copy run is given and what it tells as it goes: the listed files, the two roots, the
// medium, and the copy events. The copy (InstallWorker.h) and its read-back check
// (VerifyAfterCopy.h) both speak these.
#include "media/MediaOutcomes.h"
#include "media/Medium.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace media {

// Copy events (CopyProgressCallback), sent to the run's CopyPorts.
enum CopyEvent {
    CP_EVT_START = 1,
    CP_EVT_ALL_DONE = 2,
    CP_EVT_FILE_BEGIN = 3,
    CP_EVT_FILE_DONE = 4, // value: 0 failed, 0xFFFFFFFF (-1) an empty file copied, else the size
    CP_EVT_STOPPED = 5,
    CP_EVT_BYTES = 6, // value, value2: bytes of the current file so far (low, high half)
    CP_EVT_FILE_SIZE = 7,
    // The verify phase after the last file (on unless VERIFY_AFTER_COPY is "0"):
    CP_EVT_VERIFY_START = 8,   // value: the files to read back
    CP_EVT_VERIFY_BYTES = 9,   // value, value2: bytes read back so far of all files (low, high half)
    CP_EVT_VERIFY_FAILED = 10, // value: the ReadBackFault, text: the file that differs
};

struct InstallEntry {
    std::string relativePath; // below both roots: "\\NAVI\\ZQ\\DATA\\KOR\\map.dat"
    uint64_t size = 0;
    uint32_t crc = 0; // as listed; 0: none listed, the size alone is checked
};

// Where one copy run tells what it does, on the copying thread: every event (the byte counts
// included), its notices for the user (unset: the media notice of MediaSeams.h) and, for a worker
// run (StartInstall), its outcome. Several runs at once (one per medium) each keep to their own.
struct CopyPorts {
    std::function<void(int event, uint64_t value, const std::string& text)> event;
    std::function<void(const std::string& text)> notice;
    OutcomeSink outcome;
};

struct InstallParam {
    std::vector<InstallEntry> list;
    std::string sourceRoot; // the download folder + "\\" + vehicle folder
    std::string targetRoot; // the medium's root: "E:\\" (a bare "E:" is taken as "E:\\")
    Medium medium;          // the medium chosen for the run (empty when only a root was given)
    bool verify = true;     // read every file back from the medium before the records
    CopyPorts ports;
};

} // namespace media
