/*
 * Decides whether a path can serve as install drive and tells the user why not. SelectInstallDrive
 * loops over the selection dialog and CheckInstallPath, which first tests the drive type, unless
 * all drives are allowed, and then whether the path exists. PathErrorOf supplies the error code
 * for the log.
 */
#include "media/DriveChecks.h"

#include "base/DebugLog.h"
#include "media/ChosenDrives.h"
#include "media/MediaSeams.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Volumes.h"

#include <cctype>

namespace media {

namespace {

const char* const kPathCaption = "경로설정";

// The error a failed attribute read would give: a known volume that cannot be read is "not
// ready" (a reader without its card), an unknown letter is a path that does not exist.
platform::Error PathErrorOf(std::string_view path) {
    platform::VolumeInfo volume;
    if (path.size() >= 2 && path[1] == ':' &&
        platform::FindVolume(static_cast<char>(std::toupper(path[0])), volume))
        return platform::kNotReady;
    return platform::kPathNotFound;
}

} // namespace

bool IsRemovableDrive(std::string_view path) {
    if (path.empty())
        return false;
    // Only the first character counts, so "E:\\data" is judged as "E:".
    const std::string drive = std::string(1, path[0]) + ":";
    return platform::GetDriveType(drive) == platform::DriveType::Removable;
}

bool PathExists(std::string_view path) {
    return !path.empty() && platform::PathExists(path);
}

bool CheckInstallPath(std::string_view path) {
    if (path.empty())
        return false;
    // A non-zero allDrives skips only the type test; the path must still exist.
    if (Drives().allDrives.load() == 0 && !IsRemovableDrive(path)) {
        ShowMediaMessage(kPathCaption, "메모리카드가 꽂혀 있는 이동식 드라이브를 선택하여 주시기 바랍니다.",
                         0);
        return false;
    }
    if (PathExists(path))
        return true;
    const platform::Error code = PathErrorOf(path);
    const std::string text(path);
    base::LogBoth("[CheckInstallPath][ERR] FileCheck %s [%d]", text.c_str(), static_cast<int>(code));
    if (code == platform::kAlreadyExists)
        return true;
    ShowMediaMessage(
        kPathCaption,
        "설치 드라이브에 메모리카드가 없거나 사용할 수 없습니다.\n\n메모리카드가 꽂혀 있는 드라이브를 "
        "선택하십시오.",
        0);
    return false;
}

bool SelectInstallDrive(std::string& drive) {
    for (;;) {
        std::string chosen;
        if (!RunSelectDeviceDialog(chosen))
            return false;
        // A refused drive has had its message shown, unless the path was empty, and the dialog
        // opens again. The caller's string is written only on success, so cancelling leaves it
        // unchanged.
        if (CheckInstallPath(chosen)) {
            drive = chosen.substr(0, 259);
            return true;
        }
    }
}

} // namespace media
