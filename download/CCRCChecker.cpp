/*
 * Wraps FileCrc32 in two log lines; the second appears on failure too, so only the return value
 * tells the outcome.
 */
#include "download/CCRCChecker.h"

#include "base/DebugLog.h"
#include "download/Crc32.h"

#include <string>

namespace download {

bool CCRCChecker::Check(std::string_view path, uint32_t* crc) {
    const std::string text(path);
    base::LogBoth("%s CRC 체크 시작..", text.c_str());
    const platform::Error e = FileCrc32(path, crc);
    base::LogBoth("%s CRC 체크 완료..", text.c_str());
    return e == platform::kOk;
}

} // namespace download
