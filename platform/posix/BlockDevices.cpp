/*
 * Answers two questions about a mounted block device from what the kernel and udev publish:
 * whether its drive counts as removable, and which label it carries. Both answers rest on
 * following symbolic links with realpath to one canonical path, then inspecting or comparing that
 * path. Neither reports a failure: a device that cannot be resolved is classed as fixed, or gets
 * an empty label.
 */
#include "BlockDevices.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>

namespace platform::detail {

namespace {

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    // A slash at index 0, or none at all, gives "/", so the result is never empty and can be
    // joined to a file name.
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The sysfs folder of the device: by its numbers, or by the name in the mount source (btrfs and
// others report anonymous numbers).
std::string SysfsDeviceFolder(const std::string& sysfsRoot, const std::string& majorMinor,
                              const std::string& source) {
    std::string real = RealPath(sysfsRoot + "/dev/block/" + majorMinor);
    if (real.empty() && source.rfind("/dev/", 0) == 0)
        real = RealPath(sysfsRoot + "/class/block/" + BaseName(source));
    return real;
}

// udev writes blanks and other bytes of a label as "\x20".
std::string DecodeUdevName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // The bound leaves room for both hex digits, so a cut-off escape at the end is copied as
        // it stands. "MY\x20CARD" becomes "MY CARD".
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
            std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
            out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

} // namespace

DriveType ClassifyBlockDevice(const std::string& sysfsRoot, const std::string& majorMinor,
                              const std::string& source) {
    const std::string device = SysfsDeviceFolder(sysfsRoot, majorMinor, source);
    if (device.empty())
        return DriveType::Fixed;
    // The removable flag sits with the whole disk, while a partition's folder lies one level below
    // it: .../sdb/sdb1 has a "partition" file, so .../sdb is the folder to ask.
    const std::string disk = Exists(device + "/partition") ? Parent(device) : device;
    if (BaseName(disk).rfind("mmcblk", 0) == 0)
        return DriveType::Removable;
    std::ifstream flag(disk + "/removable");
    char c = '0';
    // The bus alone says nothing: a USB hard disk is a fixed drive, never formatted or cleared.
    return flag >> c && c == '1' ? DriveType::Removable : DriveType::Fixed;
}

std::string LabelOfDevice(const std::string& devRoot, const std::string& source) {
    if (source.rfind("/dev/", 0) != 0)
        return {};
    // substr(4) drops "/dev" but keeps the slash: "/dev/sdb1" becomes devRoot + "/sdb1".
    const std::string device = RealPath(devRoot + source.substr(4));
    if (device.empty())
        return {};
    const std::string folder = devRoot + "/disk/by-label";
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {};
    std::string label;
    while (const dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.')
            continue;
        if (RealPath(folder + "/" + d->d_name) == device) {
            label = DecodeUdevName(d->d_name);
            break;
        }
    }
    closedir(dir);
    return label;
}

} // namespace platform::detail
