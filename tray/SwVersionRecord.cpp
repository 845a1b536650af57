/*
 * Locates the record on a medium and cuts the model code out of its first bytes, which
 * ReadModelCode collects and ModelCodeOfLine parses.
 */
#include "tray/SwVersionRecord.h"

#include "platform/Files.h"

namespace tray {

std::string RecordPathOnMedium(std::string_view mediumRoot) {
    std::string path(mediumRoot);
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    path += "swversion\\swversion.info";
    return path;
}

std::string ModelCodeOfLine(std::string_view firstBytes) {
    std::string_view line = firstBytes.substr(0, kRecordLineMax);
    // The explicit length 3 keeps the NUL in the set; "ALDER.1.2\r\n" becomes "ALDER.1.2" here and
    // "ALDER" below.
    line = line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
    return std::string(line.substr(0, line.find('.')));
}

std::optional<std::string> ReadModelCode(std::string_view recordPath) {
    if (!platform::PathExists(recordPath) || platform::IsDirectory(recordPath))
        return std::nullopt;
    platform::File file;
    if (file.Open(recordPath, platform::File::kRead) != platform::kOk)
        return std::nullopt;
    char buffer[kRecordLineMax];
    size_t filled = 0;
    // A read may deliver less than asked; after an error the bytes already read are still parsed.
    while (filled < sizeof(buffer)) {
        size_t got = 0;
        if (file.Read(buffer + filled, sizeof(buffer) - filled, &got) != platform::kOk || got == 0)
            break;
        filled += got;
    }
    return ModelCodeOfLine(std::string_view(buffer, filled));
}

} // namespace tray
