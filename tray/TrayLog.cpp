/*
 * Builds each trace line in full, prefix and newline included, before writing it to stderr.
 */
#include "tray/TrayLog.h"

#include <cstdio>
#include <string>

namespace tray {

void TrayLog(std::string_view line) {
    std::string text = "MirevoQRNB_TrayApp: ";
    text += line;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace tray
