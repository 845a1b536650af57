/*
 * Turns program-form paths and drives into the text shown to the user. ShownPath splits on the
 * drive: no letter means a path inside an update, a removable drive keeps its letter and label,
 * and other drives go through platform::ToNativePath.
 */
#include "screens/ShownPath.h"

#include <cstdio>

#include "platform/Paths.h"
#include "platform/Volumes.h"

namespace screens {
namespace {

bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

std::string Gigabytes(uint64_t bytes) {
    char text[32];
    // Counts in units of 1024³ bytes, so a drive of 16,000,000,000 bytes reads "14.90 GB".
    std::snprintf(text, sizeof text, "%.2f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
    return text;
}

} // namespace

std::string ShownPath(std::string_view programPath) {
    if (!HasDriveLetter(programPath)) {
        // A path inside an update: the system's separator, without the leading one.
        std::string inside = platform::ToNativePath(programPath);
        while (!inside.empty() && inside.front() == '/')
            inside.erase(0, 1);
        return inside;
    }
    const std::string root(programPath.substr(0, 2));
    if (platform::GetDriveType(root) == platform::DriveType::Removable) {
        std::string label;
        platform::GetVolumeLabel(root, label);
        // What follows "E:" has no drive letter, so this call takes the branch above and loses its
        // leading separators. "E:\NAVI\map.dat" labelled NAVI becomes "E: [NAVI] NAVI/map.dat"; a
        // bare "E:" leaves nothing and shows the drive alone.
        std::string rest = ShownPath(programPath.substr(2));
        return rest.empty() ? ShownDrive(root, label) : ShownDrive(root, label) + " " + rest;
    }
    const std::string native = platform::ToNativePath(programPath);
    return native.empty() ? std::string(programPath) : native; // a drive that is gone is shown as named
}

std::string ShownFolder(std::string_view programFolder) {
    // Without a letter ShownPath would strip the leading separator and make an absolute folder
    // look relative.
    return HasDriveLetter(programFolder) ? ShownPath(programFolder) : platform::ToNativePath(programFolder);
}

std::string ShownDrive(std::string_view root, std::string_view label) {
    std::string shown(root.substr(0, 2));
    if (!label.empty())
        shown += " [" + std::string(label) + "]";
    return shown;
}

std::string ShownDriveRow(std::string_view root, std::string_view label, uint64_t totalBytes) {
    return ShownDrive(root, label) + "  " + Gigabytes(totalBytes);
}

} // namespace screens
