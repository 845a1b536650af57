// Any byte string opened as a resource pack ends in a clean failure, or in a pack whose every
// entry can be looked up, loaded, shared, read raw and closed without a fault.
#include "images/XimgConvert.h"
#include "uikit/res/UIRES.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

struct Owner : UIRES_OWNER {
    int forgotten = 0;
    void ForgetPackImage() override { ++forgotten; }
};

const std::string& PackPath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("fuzz-uires-" + std::to_string(std::random_device{}()) + ".uib"))
                                        .string();
    return path;
}

void Exercise(UIRES& pack) {
    Owner first, second;
    const int count = pack.Count() < 64 ? pack.Count() : 64;
    for (int i = 0; i < count; ++i) {
        const char* name = pack.NameOf(i);
        if (name != nullptr) {
            pack.FindByName(name);
            uint32_t size = 0;
            pack.ReadRaw(name, &size);
        }
        pack.TypeOf(i);
        pack.SizeOf(i);
        if (const XIMG* img = pack.LoadImage(i, &first, 0)) {
            XimgToRgba(*img);
            pack.LoadImage(i, &second, 0);
            pack.ReleaseImage(i, &first);
        }
    }
    pack.Close(); // the second owner is still recorded where a load succeeded
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(PackPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    UIRES pack;
    if (pack.OpenFile(PackPath()) == 1) {
        Exercise(pack);
    }
    return 0;
}
