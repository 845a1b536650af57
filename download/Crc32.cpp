#include "download/Crc32.h"

#include "platform/Files.h"

#include <zlib.h>

#include <memory>

namespace download {

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

platform::Error FileCrc32(std::string_view path, uint32_t* crc) {
    *crc = 0;
    platform::File file;
    if (platform::Error e = file.Open(path, platform::File::kRead); e != platform::kOk)
        return e;
    // Far larger than a page: fewer system calls; small enough to stay in the cache.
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
