#pragma once
// CRC-32 of IEEE 802.3 (zlib's crc32) over whole files. Paths are in program form.
#include "platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace download {

// Continues a CRC over more bytes (start with 0).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// Reads the file front to back in blocks; memory stays the same whatever the file's size.
// Returns kOk or the error; *crc is 0 on failure. An empty file has CRC 0. Plain reads, not
// mapped views: on the machines measured, mapping a cached file's pages cost more than twice
// what copying them out does, and the CRC itself is faster than either.
platform::Error FileCrc32(std::string_view path, uint32_t* crc);

}  // namespace download
