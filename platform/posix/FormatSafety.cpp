// Which volumes the formatter refuses. Only a removable medium that holds nothing the system or
// the program lives on may be formatted; a declared folder must not hold either.
#include "platform/Format.h"

#include "FormatSteps.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace detail {

std::string DiskOfDevice(const std::string& device) {
    std::string path = device;
    char real[PATH_MAX];
    if (realpath(device.c_str(), real))
        path = real; // /dev/disk/by-… links name the same device
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])))
        --digits;
    if (digits == name.size() || digits == 0)
        return name;
    // mmcblk0p1, nvme0n1p2, loop0p1: the partition number follows a "p" after the disk's number.
    if (digits >= 2 && name[digits - 1] == 'p' && std::isdigit(static_cast<unsigned char>(name[digits - 2])))
        return name.substr(0, digits - 1);
    // sdb1, vda2, hdc3, xvda1: the disk name is letters only.
    for (const char* prefix : {"sd", "vd", "hd", "xvd"}) {
        if (name.rfind(prefix, 0) == 0)
            return name.substr(0, digits);
    }
    return name; // mmcblk0, nvme0n1, loop0, dm-0: whole devices
}

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    if (path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string Canonical(const std::string& path) {
    char real[PATH_MAX];
    std::string out = realpath(path.c_str(), real) ? std::string(real) : path;
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace detail

namespace {

using detail::Canonical;

std::string ProgramHostFolder() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The folders whose volume must never be formatted.
std::vector<std::string> GuardedFolders() {
    std::vector<std::string> out = {"/", "/home"};
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        out.push_back(Canonical(home));
    if (std::string program = ProgramHostFolder(); !program.empty())
        out.push_back(Canonical(program));
    return out;
}

// The device of the mounted (not declared) volume that holds a host path.
std::string DeviceHolding(const std::vector<VolumeInfo>& volumes, const std::string& path) {
    const VolumeInfo* best = nullptr;
    for (const VolumeInfo& v : volumes) {
        if (v.declared || !detail::IsAtOrBelow(path, v.mountPoint))
            continue;
        if (!best || v.mountPoint.size() > best->mountPoint.size())
            best = &v;
    }
    return best ? best->device : std::string();
}

std::string DeclaredRefusal(const VolumeInfo& volume) {
    const std::string folder = Canonical(volume.mountPoint);
    for (const std::string& guarded : GuardedFolders()) {
        if (detail::IsAtOrBelow(guarded, folder))
            return "the folder holds " + guarded;
    }
    for (const char* system : {"/bin", "/boot", "/dev", "/etc", "/lib", "/lib64", "/opt", "/proc", "/root",
                               "/run", "/sbin", "/srv", "/sys", "/tmp", "/usr", "/var"}) {
        if (folder == system)
            return "a system folder";
    }
    return {};
}

std::string DeviceRefusal(const VolumeInfo& volume) {
    if (volume.device.empty())
        return "no block device";
    const std::string disk = detail::DiskOfDevice(volume.device);
    const std::vector<VolumeInfo> volumes = ListVolumes();
    for (const std::string& guarded : GuardedFolders()) {
        if (detail::IsAtOrBelow(guarded, volume.mountPoint))
            return "the volume holds " + guarded;
        const std::string holder = DeviceHolding(volumes, guarded);
        if (!holder.empty() && detail::DiskOfDevice(holder) == disk)
            return "the disk holds " + guarded;
    }
    return {};
}

} // namespace

std::string FormatRefusal(const VolumeInfo& volume) {
    if (volume.type != DriveType::Removable)
        return "not a removable drive";
    if (volume.mountPoint.empty())
        return "not mounted";
    return volume.declared ? DeclaredRefusal(volume) : DeviceRefusal(volume);
}

} // namespace platform
