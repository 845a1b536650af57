// Any byte string given to the BMP decoder ends in a clean failure or a readable image.
#include "images/BmpDecoder.h"
#include "images/XimgConvert.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XIMG img;
    if (DecodeBmpBytes(data, size, &img) == 1) {
        XimgToRgba(img); // touches every stored row and palette entry
    }
    return 0;
}
