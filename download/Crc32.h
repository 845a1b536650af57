#pragma once
// CRC-32 of IEEE 802.3 (zlib's crc32) over whole files. Paths are in program form.
#include "platform/Error.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace download {

// Continues a CRC over more bytes (start with 0).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);

// Reads the file through read-only mapped views of at most kCrcViewBytes. Returns kOk or the
// error; *crc is 0 on failure. An empty file has CRC 0.
constexpr uint64_t kCrcViewBytes = 0xA00000;  // 10 MiB
platform::Error FileCrc32(std::string_view path, uint32_t* crc);
// The same CRC with plain sequential reads (used right after a transfer, while the file's pages
// are still hot). *viewsUsed (optional) of FileCrc32 counts the mapped views, for tests.
platform::Error FileCrc32Stream(std::string_view path, uint32_t* crc);
platform::Error FileCrc32Views(std::string_view path, uint32_t* crc, int* viewsUsed);

}  // namespace download
