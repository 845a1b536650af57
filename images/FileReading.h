#pragma once
// Small read helpers over platform::File shared by the pack reader and the decoders.
#include "platform/Files.h"

#include <cstddef>

// Reads exactly size bytes (looping over short reads); false on an error or an early end.
inline bool ReadExactly(platform::File& file, void* data, size_t size) {
    auto* out = static_cast<unsigned char*>(data);
    while (size > 0) {
        size_t got = 0;
        if (file.Read(out, size, &got) != platform::kOk || got == 0) {
            return false;
        }
        out += got;
        size -= got;
    }
    return true;
}
