// Any byte string given to the PNG decoder ends in a clean failure or a readable image.
#include "images/PngDecoder.h"
#include "images/XimgConvert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XIMG img;
    if (DecodePngMemory(data, size, &img) == 1) {
        XimgToRgba(img);
    }
    return 0;
}
