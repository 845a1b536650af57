/*
 * Starts a program only after checking that the path names an existing file, since a directory
 * would pass a mere existence test.
 */
#include "tray/UpdaterLauncher.h"

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace tray {

bool StartProgramFile(const std::string& programPath) {
    const platform::FileInfo info = platform::GetFileInfo(programPath);
    if (!info.exists || info.isDirectory)
        return false;
    return platform::StartDetached({platform::ToNativePath(programPath)});
}

} // namespace tray
