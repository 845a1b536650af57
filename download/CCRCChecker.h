#pragma once
// Computes a file's CRC-32 with the mapped-view routine, logging the start and the end.
#include <cstdint>
#include <string_view>

namespace download {

class CCRCChecker {
  public:
    virtual ~CCRCChecker() = default;
    // True when the file could be read; *crc is 0 otherwise.
    virtual bool Check(std::string_view path, uint32_t* crc);
};

} // namespace download
