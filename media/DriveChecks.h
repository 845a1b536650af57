#pragma once
// Checks of a drive before the program relies on it, and the install-drive selection.
// User-interface thread only (they may show modal messages).
#include <string>
#include <string_view>

namespace media {

// True when the drive of the path's first letter is removable.
bool IsRemovableDrive(std::string_view path);
// True when the path's attributes can be read.
bool PathExists(std::string_view path);

// True when the path may be used as install drive. Shows "경로설정" messages when the drive is
// not removable (unless all drives were allowed) or cannot be read; an empty path fails silently.
bool CheckInstallPath(std::string_view path);

// Shows the drive selection dialog until the user picks a drive that passes CheckInstallPath
// (true, `drive` = "E:") or gives up (false).
bool SelectInstallDrive(std::string& drive);

} // namespace media
