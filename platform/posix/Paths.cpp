/*
 * Translates between drive-letter paths with backslashes and native slash paths, and works out
 * where the program and the user's own folders lie. ToNativePath() resolves a letter through
 * FindVolume(), while ToProgramPath() goes back by finding the volume in ListVolumes() that covers
 * the path. ProgramFolder(), WritableFolder() and DriveRootOf() answer in program form, the
 * config, data, runtime and lock folders in native form, so a caller that mixes them has to
 * convert. Nothing is cached: environment and volumes are read again on each call.
 */
#include "platform/Paths.h"

#include "platform/Volumes.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Two bytes decide, so "E:" and "E:a" both count. The cast matters because isalpha() is undefined
// for negative char values.
bool HasDriveLetter(std::string_view path) {
    return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

std::string Slashes(std::string_view path, char from, char to) {
    std::string out(path);
    for (char& c : out) {
        if (c == from)
            c = to;
    }
    return out;
}

// True when `path` is `mount` or lies below it (component boundary).
bool IsUnder(std::string_view path, std::string_view mount) {
    // The root needs its own case: the boundary test below would look for a second slash and
    // refuse "/home".
    if (mount == "/")
        return !path.empty() && path[0] == '/';
    if (path.substr(0, mount.size()) != mount)
        return false;
    // The boundary keeps "/mnt/ab" out of "/mnt/a", as the byte after the prefix is 'b'. The size
    // test goes first so that the index stays in range.
    return path.size() == mount.size() || path[mount.size()] == '/';
}

// The join is textual: "." and ".." remain, links are not followed. If the current folder can't be
// read, the relative path comes back unchanged.
std::string MakeAbsolute(std::string_view nativePath) {
    if (!nativePath.empty() && nativePath[0] == '/')
        return std::string(nativePath);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return std::string(nativePath);
    std::string out = cwd;
    if (out.back() != '/')
        out += '/';
    out += nativePath;
    return out;
}

// An empty HOME counts as unset; the user database comes next.
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path, else the default below home.
std::string XdgFolder(const char* variable, const char* defaultBelowHome) {
    const char* xdg = std::getenv(variable);
    return (xdg && *xdg == '/') ? std::string(xdg) : HomeFolder() + defaultBelowHome;
}

} // namespace

std::string ToNativePath(std::string_view path) {
    if (!HasDriveLetter(path))
        return Slashes(path, '\\', '/');
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    std::string rest = Slashes(path.substr(2), '\\', '/');
    // "E:\\a\\\\b" and "E:a" name the same file as "E:\\a\\b".
    std::string collapsed;
    // A slash is kept only after another character, so "/a//b/" becomes "a/b/": leading ones
    // vanish, a single trailing one stays.
    for (const char c : rest) {
        if (c != '/' || (!collapsed.empty() && collapsed.back() != '/'))
            collapsed += c;
    }
    rest = std::move(collapsed);

    VolumeInfo volume;
    if (!FindVolume(letter, volume))
        return {}; // no volume: every call on "" fails, and nothing is made in its place
    std::string root = volume.mountPoint;
    if (rest.empty())
        return root;
    // A volume mounted at "/" already ends in the separator; a second one would give "//a".
    if (root.back() != '/')
        root += '/';
    return root + rest;
}

// A relative path, or one that no volume covers, only has its slashes turned and gets no letter.
// DriveRootOf() relies on that to notice the failure.
std::string ToProgramPath(std::string_view nativePath) {
    if (nativePath.empty() || nativePath[0] != '/')
        return Slashes(nativePath, '/', '\\');
    const VolumeInfo* best = nullptr;
    const std::vector<VolumeInfo> volumes = ListVolumes();
    for (const VolumeInfo& v : volumes) {
        // Mounts nest, so the longest match wins: for "/media/usb/x" both "/" and "/media/usb"
        // fit, and 10 characters beat 1.
        if (IsUnder(nativePath, v.mountPoint) && (!best || v.mountPoint.size() > best->mountPoint.size())) {
            best = &v;
        }
    }
    if (!best)
        return Slashes(nativePath, '/', '\\');
    std::string_view rest = nativePath.substr(best->mountPoint == "/" ? 1 : best->mountPoint.size());
    while (!rest.empty() && rest[0] == '/')
        rest.remove_prefix(1);
    std::string out;
    out += best->letter;
    out += ":\\";
    out += Slashes(rest, '/', '\\');
    return out;
}

// A given letter is only put in upper case, not looked up: "e:a" yields "E:\" even if there is no
// such volume.
std::string DriveRootOf(std::string_view path) {
    if (HasDriveLetter(path)) {
        std::string root;
        root += static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
        root += ":\\";
        return root;
    }
    const std::string program = ToProgramPath(MakeAbsolute(Slashes(path, '\\', '/')));
    if (!HasDriveLetter(program))
        return {};
    return program.substr(0, 2) + "\\";
}

std::string ProgramFolder() {
    std::string exe(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0)
        return ToProgramPath(MakeAbsolute("."));
    // readlink() writes no terminator; the count it returns is the only end of the text.
    exe.resize(static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    std::string folder = slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
    std::string program = ToProgramPath(folder);
    // Stops at three characters so that a drive root such as "E:\" keeps its backslash.
    while (program.size() > 3 && program.back() == '\\')
        program.pop_back();
    return program;
}

bool InstalledForSystem(std::string_view programFolder) {
    std::string marker = ToNativePath(programFolder);
    // For an unknown drive the marker would otherwise be looked up directly below "/".
    if (marker.empty())
        return false;
    marker += '/';
    marker += kSystemInstallMarker;
    return access(marker.c_str(), F_OK) == 0;
}

std::string WritableFolder() {
    const std::string program = ProgramFolder();
    return InstalledForSystem(program) ? ToProgramPath(DataFolder()) : program;
}

std::string ConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config") + "/MirevoQRNB";
}

std::string DataFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share") + "/MirevoQRNB";
}

std::string RuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/')
        return xdg;
    return "/tmp/mirevoqrnb-" + std::to_string(getuid());
}

// An existing folder passes mkdir() but must still meet the checks below; its mode is not
// repaired. Parents are not created.
bool EnsurePrivateFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat() makes a link fail the folder test. Mode 0700 & 077 is 0 and passes; 0750 & 077 is
    // 050 and fails.
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

// An empty result means there is no private folder, and callers must handle it: QuitChannel stays
// silent, RunLock lets a per-user lock succeed.
std::string PrivateRuntimeFolder() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    // The fallback below /tmp is named after this user and made by us: it is the private folder.
    const std::string folder = (xdg && *xdg == '/') ? std::string(xdg) + "/MirevoQRNB" : RuntimeFolder();
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

std::string SharedLockFolder() {
    const char* set = std::getenv("MIREVO_LOCK_DIR");
    if (set && *set == '/')
        return set;
    struct stat st {};
    return stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode) ? "/run/lock" : "/tmp";
}

} // namespace platform
