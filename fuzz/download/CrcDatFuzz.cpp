// Feeds arbitrary crc.dat texts to the cache loader (long lines, missing sections, odd numbers,
// CR LF endings): it must neither crash nor read out of bounds.
#include "download/CCachedCRCChecker.h"
#include "download/FileEntry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    download::CCachedCRCChecker cache;
    cache.SetBaseFolder("/base");
    cache.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)cache.Count(download::kKindMap);
    (void)cache.Count(download::kKindFirmware);
    return 0;
}
