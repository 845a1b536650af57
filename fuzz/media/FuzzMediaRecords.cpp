// The medium's record readers on arbitrary record files. The input is split at its first NUL:
// what comes before is swversion.info (and sdversion.info), what follows is map_version.set. The
// fields read must keep their widths whatever the files hold.
#include "app/AppState.h"
#include "base/AppPaths.h"
#include "fuzz/FuzzFolder.h"
#include "media/MediaRecordReader.h"
#include "media/MediumRecordsRead.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Put(const char* name, std::string_view bytes) {
    const std::filesystem::path path = fuzzsupport::ProcessFolder() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UI_SetAppFolder(fuzzsupport::ProcessFolder("records").string()); // the logs go there
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string_view record = input.substr(0, split);
    const std::string_view map =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    const std::string sw = Put("swversion.info", record);
    const std::string sd = Put("sdversion.info", record.substr(record.size() / 2));
    if (!media::ReadFirmwareRecord(sw, sd))
        __builtin_trap(); // the file exists: it is always read
    media::ReadMapVersionFile(Put("map_version.set", map));
    const media::MediumRecordsRead& s = media::RecordsRead();
    if (s.modelCode.size() > 31 || s.submodelCode.size() > 31 || s.firmwareVersion.size() > 49 ||
        s.sdVersion.size() > 49 || s.mapVersion.size() > 49 || s.firmwareRaw.size() > 1023)
        __builtin_trap();
    const media::FirmwareFields fields = media::SplitFirmwareRecord(record);
    if (fields.modelCode.size() > record.size() || fields.submodelCode.size() > record.size())
        __builtin_trap();
    return 0;
}
