// Any byte string given to the JPEG decoder ends in a clean failure or a readable image.
#include "images/JpegDecoder.h"
#include "images/XimgConvert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XIMG img;
    if (DecodeJpegMemory(data, size, &img) == 1) {
        XimgToRgba(img);
    }
    return 0;
}
