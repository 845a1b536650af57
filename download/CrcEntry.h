#pragma once
// One remembered CRC: the value with the size and modification time the file had when it was
// taken (100-ns units since 1601). Shared by the CRC cache and its journal.
#include <cstdint>

namespace download {

struct CrcEntry {
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t writeTime = 0;
    bool stamped = false; // size and writeTime are known
};

} // namespace download
