#include "download/Crc32.h"

#include "base/Clock.h"

#include <zlib.h>

#include <memory>

#ifdef MIREVO_HAVE_ISAL
#include <isa-l/crc.h>
#endif

namespace download {

uint32_t Crc32UpdateZlib(uint32_t crc, const void* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), size));
}

#ifdef MIREVO_HAVE_ISAL
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), size);
}
const char* Crc32Engine() {
    return "isa-l";
}
#else
uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
    return Crc32UpdateZlib(crc, data, size);
}
const char* Crc32Engine() {
    return "zlib";
}
#endif

platform::Error Crc32Read(platform::File& file, uint64_t limit, uint32_t* crc, uint64_t* count) {
    // Large enough for few system calls, small enough that the block is still in the processor's
    // cache when the CRC reads it back; page-aligned, which speeds both the kernel's copy into it
    // and the CRC's pass over it by about a tenth.
    constexpr size_t kBuffer = 256 * 1024;
    struct alignas(4096) Block {
        uint8_t bytes[kBuffer];
    };
    const auto block = std::make_unique_for_overwrite<Block>();
    uint8_t* const buffer = block->bytes;
    uint32_t value = *crc;
    uint64_t total = 0;
    while (total < limit) {
        // A file of gigabytes takes seconds: a worker checking one must not outlive the program.
        if (UI_IsQuitting())
            return platform::kCancelled;
        const size_t want = limit - total < kBuffer ? static_cast<size_t>(limit - total) : kBuffer;
        size_t got = 0;
        if (platform::Error e = file.Read(buffer, want, &got); e != platform::kOk)
            return e;
        if (got == 0)
            break;
        value = Crc32Update(value, buffer, got);
        total += got;
    }
    *crc = value;
    *count = total;
    return platform::kOk;
}

platform::Error FileCrc32(std::string_view path, uint32_t* crc) {
    *crc = 0;
    platform::File file;
    if (platform::Error e = file.Open(path, platform::File::kRead); e != platform::kOk)
        return e;
    uint32_t value = 0;
    uint64_t count = 0;
    if (platform::Error e = Crc32Read(file, UINT64_MAX, &value, &count); e != platform::kOk)
        return e;
    *crc = value;
    return platform::kOk;
}

} // namespace download
