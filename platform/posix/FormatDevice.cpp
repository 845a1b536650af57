// Carrying out a format: the outside tools for a real device, the folder for a declared volume.
#include "platform/Format.h"

#include "FormatSteps.h"
#include "platform/Process.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Guards g_runner, which SetFormatToolRunner may replace while a format runs on another thread.
std::mutex g_runnerMutex;
// When set, it is called in place of the outside tools; when empty, the real ones run.
FormatToolRunner g_runner;

// mkfs.fat lives in sbin, which an ordinary user's PATH may lack.
std::string MkfsProgram() {
    for (const char* path :
         {"/usr/sbin/mkfs.fat", "/sbin/mkfs.fat", "/usr/sbin/mkfs.vfat", "/sbin/mkfs.vfat"}) {
        if (access(path, X_OK) == 0)
            return path;
    }
    // None of the known places has it, so the bare name leaves the search to the start of the
    // program.
    return "mkfs.fat";
}

// udisks2 names a block device's object after its kernel name, with other bytes as "_xx".
std::string UdisksObjectPath(const std::string& device) {
    // "/dev/sdb1" ends in "sdb1", and "/dev/dm-0" in "dm_2d0", as '-' is byte 2d.
    const size_t slash = device.rfind('/');
    const std::string name = slash == std::string::npos ? device : device.substr(slash + 1);
    std::string out = "/org/freedesktop/UDisks2/block_devices/";
    for (const unsigned char c : name) {
        if (std::isalnum(c)) {
            out += static_cast<char>(c);
        } else {
            // An underscore, two hex digits and the terminator; c being unsigned keeps it to two
            // digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", c);
            out += hex;
        }
    }
    return out;
}

// The label is checked by IsValidFatLabel, so it needs no escaping inside the quotes.
std::string UdisksFormatOptions(const std::string& label) {
    // The text is in GVariant form. An empty dictionary has no entries to take a type from, so it
    // is written with its type; the label DISK gives {'label': <'DISK'>}.
    return label.empty() ? std::string("@a{sv} {}") : "{'label': <'" + label + "'>}";
}

// Results are ignored because folders that already exist fail here too; a folder that is really
// missing shows up when the mount fails.
void MakeFolders(const std::string& path) {
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos == path.size() || path[pos] == '/')
            mkdir(path.substr(0, pos).c_str(), 0755);
    }
}

// The tool's own words, on one line, after ours.
bool Fail(std::string* message, const std::string& text, std::string said = {}) {
    for (char& c : said)
        c = c == '\n' || c == '\r' ? ' ' : c;
    while (!said.empty() && said.back() == ' ')
        said.pop_back();
    if (message)
        *message = said.empty() ? text : text + ": " + said;
    return false;
}

// As root: unmount, write the file system, mount at the same place again.
bool FormatAsRoot(const VolumeInfo& volume, const FormatCommand& cmd, std::string* message) {
    std::string said;
    // A failed unmount ends the format before anything is written to the device.
    if (detail::RunFormatTool({"umount", volume.mountPoint}, &said) != 0)
        return Fail(message, "could not unmount " + volume.mountPoint, said);
    // MakeFat32 forces 32-bit tables; for plain FAT, mkfs.fat chooses the width from the size. An
    // empty label is given as "NO NAME" here, while MakeFat32 leaves the option out.
    const int made = cmd.fileSystem == "FAT32"
                         ? MakeFat32(volume.device, cmd.label)
                         : detail::RunFormatTool({MkfsProgram(), "-n",
                                                  cmd.label.empty() ? "NO NAME" : cmd.label, volume.device});
    MakeFolders(volume.mountPoint);
    // The mount is tried even after a failed mkfs, so that the drive is not left unmounted without
    // an attempt. The results are checked afterwards, the format's first, as it is the graver
    // failure.
    const bool mounted =
        detail::RunFormatTool({"mount", "-t", "vfat", volume.device, volume.mountPoint}) == 0;
    if (made != 0)
        return Fail(message, "mkfs.fat failed on " + volume.device);
    if (!mounted)
        return Fail(message, "formatted, but could not mount " + volume.device + " again");
    if (message)
        *message = "formatted " + volume.device;
    return true;
}

// As a user: the desktop's disk service does what a disk tool does.
bool FormatThroughUdisks(const VolumeInfo& volume, const FormatCommand& cmd, std::string* message) {
    // Each step has its own output, so the message quotes the step that failed and not the one
    // that ran last.
    std::string said, formatSaid, mountSaid;
    if (detail::RunFormatTool({"udisksctl", "unmount", "--no-user-interaction", "-b", volume.device},
                              &said) != 0)
        return Fail(message, "could not unmount " + volume.device, said);
    // udisksctl has no format command, so the service's Format method is called over the system
    // bus. As in FormatAsRoot, the mount follows whatever the result.
    const int made = detail::RunFormatTool({"gdbus", "call", "--system", "--dest", "org.freedesktop.UDisks2",
                                            "--object-path", UdisksObjectPath(volume.device), "--method",
                                            "org.freedesktop.UDisks2.Block.Format", "vfat",
                                            UdisksFormatOptions(cmd.label)},
                                           &formatSaid);
    const bool mounted =
        detail::RunFormatTool({"udisksctl", "mount", "--no-user-interaction", "-b", volume.device},
                              &mountSaid) == 0;
    if (made != 0)
        return Fail(message, "udisks2 could not format " + volume.device, formatSaid);
    if (!mounted)
        return Fail(message, "formatted, but could not mount " + volume.device + " again", mountSaid);
    if (message)
        *message = "formatted " + volume.device;
    return true;
}

} // namespace

// An empty runner brings the real tools back.
void SetFormatToolRunner(FormatToolRunner runner) {
    std::lock_guard lock(g_runnerMutex);
    g_runner = std::move(runner);
}

int MakeFat32(const std::string& hostDevice, std::string_view label) {
    // "-F 32" fixes the table width, which mkfs.fat would otherwise choose from the size of the
    // device. The label is not checked here; that is up to the caller.
    std::vector<std::string> argv = {MkfsProgram(), "-F", "32"};
    if (!label.empty()) {
        argv.push_back("-n");
        argv.emplace_back(label);
    }
    argv.push_back(hostDevice);
    return detail::RunFormatTool(argv);
}

namespace detail {

int RunFormatTool(const std::vector<std::string>& argv, std::string* said) {
    // The runner is copied under the lock and called outside it, so a long run does not hold the
    // mutex and a runner may itself call SetFormatToolRunner without a deadlock.
    FormatToolRunner runner;
    {
        std::lock_guard lock(g_runnerMutex);
        runner = g_runner;
    }
    // A runner gives back only an exit code; said keeps whatever the caller had in it.
    if (runner)
        return runner(argv);
    std::string output;
    const int code = RunAndWait(argv, output);
    if (said)
        *said = output;
    return code;
}

// Nothing is written to a device: the folder that stands for the drive is emptied and then
// labelled. If the label fails, the result is false although the contents are already gone.
bool FormatDeclaredVolume(const VolumeInfo& volume, const FormatCommand& cmd, std::string* message) {
    if (!EmptyHostFolder(volume.mountPoint))
        return Fail(message, "could not empty " + volume.mountPoint);
    // Letter 'D' gives "D:\", the root in the Windows form.
    const std::string root = std::string(1, volume.letter) + ":\\";
    if (SetVolumeLabel(root, cmd.label) != kOk)
        return Fail(message, "could not set the label");
    if (message)
        *message = "emptied " + volume.mountPoint;
    return true;
}

bool FormatDeviceVolume(const VolumeInfo& volume, const FormatCommand& cmd, std::string* message) {
    // The effective user is what counts for the right to mount and to write to a device; anyone
    // but root goes through the disk service.
    return geteuid() == 0 ? FormatAsRoot(volume, cmd, message) : FormatThroughUdisks(volume, cmd, message);
}

} // namespace detail

} // namespace platform
