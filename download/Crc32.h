#pragma once
// CRC-32 of IEEE 802.3 (zlib's crc32) over memory and whole files. Paths are in program form.
//
// The engine is Intel's ISA-L where the build found it, zlib otherwise; both give the same values
// and chain the same way (the value so far is the next call's start).
#include "platform/Error.h"
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace download {

// Continues a CRC over more bytes (start with 0).
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size);
// zlib's computation, whatever the engine: the reference the engine is held to.
uint32_t Crc32UpdateZlib(uint32_t crc, const void* data, size_t size);
// "isa-l" or "zlib".
const char* Crc32Engine();

// Reads the open file from its present position to its end, or `limit` bytes at most, feeding
// every byte into *crc; *count receives the bytes read. A failed read is an error, not the end of
// the file: a CRC of half a file must not pass for the file's. kCancelled when the program quits
// meanwhile.
platform::Error Crc32Read(platform::File& file, uint64_t limit, uint32_t* crc, uint64_t* count);

// Reads the file front to back in blocks; memory stays the same whatever the file's size.
// Returns kOk or the error; *crc is 0 on failure. An empty file has CRC 0. Plain reads, not
// mapped views: on the machines measured, mapping a cached file's pages cost more than twice
// what copying them out does, and the CRC itself is faster than either.
platform::Error FileCrc32(std::string_view path, uint32_t* crc);

} // namespace download
