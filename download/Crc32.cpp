#include "download/Crc32.h"

#include "platform/Files.h"

#include <zlib.h>

#include <memory>

namespace download {

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

platform::Error FileCrc32Views(std::string_view path, uint32_t* crc, int* viewsUsed) {
    *crc = 0;
    if (viewsUsed)
        *viewsUsed = 0;
    uint64_t size = 0;
    {
        platform::File probe;
        if (platform::Error e = probe.Open(path, platform::File::kRead); e != platform::kOk)
            return e;
        size = probe.Size();
    }
    if (size == 0)
        return platform::kOk;
    platform::MappedFile map;
    if (platform::Error e = map.Open(path, false); e != platform::kOk)
        return e;
    uint32_t value = 0;
    for (uint64_t offset = 0; offset < size;) {
        const uint64_t remaining = size - offset;
        const size_t length = static_cast<size_t>(remaining >= kCrcViewBytes ? kCrcViewBytes : remaining);
        if (platform::Error e = map.MapWindow(offset, length); e != platform::kOk)
            return e;
        if (viewsUsed)
            ++*viewsUsed;
        value = Crc32Update(value, map.Data(), map.Length());
        offset += length;
    }
    *crc = value;
    return platform::kOk;
}

platform::Error FileCrc32(std::string_view path, uint32_t* crc) { return FileCrc32Views(path, crc, nullptr); }

platform::Error FileCrc32Stream(std::string_view path, uint32_t* crc) {
    *crc = 0;
    platform::File file;
    if (platform::Error e = file.Open(path, platform::File::kRead); e != platform::kOk)
        return e;
    // Larger than the design's 4096 bytes: fewer system calls, same result.
    constexpr size_t kBuffer = 256 * 1024;
    auto buffer = std::make_unique<uint8_t[]>(kBuffer);
    uint32_t value = 0;
    for (;;) {
        size_t got = 0;
        // A failed read is an error, not the end of the file: a CRC of half a file must not
        // pass for the file's.
        if (platform::Error e = file.Read(buffer.get(), kBuffer, &got); e != platform::kOk)
            return e;
        if (got == 0)
            break;
        value = Crc32Update(value, buffer.get(), got);
    }
    *crc = value;
    return platform::kOk;
}

}  // namespace download
