#pragma once
// What the last read of the medium's version files found, as the screens, the vehicle selection
// and mirevo-cli show it: the record reader (MediaRecordReader.h) writes it, possibly on a worker,
// while the UI thread reads it; every access holds `mutex`.
#include <mutex>
#include <string>

namespace media {

struct MediumRecordsRead {
    std::string modelCode;
    std::string submodelCode;
    std::string firmwareVersion; // 50 bytes
    std::string sdVersion;       // 50 bytes
    std::string mapVersion;
    std::string mapJson;
    std::string firmwareRaw;
    std::mutex mutex;
};

MediumRecordsRead& RecordsRead();

} // namespace media
