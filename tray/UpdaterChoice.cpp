/*
 * Maps the tray program's name or a medium's model code to an updater name and joins that to a
 * folder.
 */
#include "tray/UpdaterChoice.h"

namespace tray {

std::string_view UpdaterForOpen(std::string_view trayProgramName) {
    return trayProgramName.find("QRNB") != std::string_view::npos ? kUpdaterProgram : kOtherEditionProgram;
}

std::string_view UpdaterForModel(std::string_view modelCode) {
    return modelCode == "ALDER" || modelCode == "BIRCH" ? kUpdaterProgram : kOtherEditionProgram;
}

std::string ProgramPathIn(std::string_view folder, std::string_view program) {
    std::string path(folder);
    // A folder that already ends in either separator gets no second one.
    if (path.empty() || (path.back() != '\\' && path.back() != '/'))
        path += '\\';
    path += program;
    return path;
}

} // namespace tray
