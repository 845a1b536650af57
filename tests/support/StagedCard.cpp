/*
 * Builds the card step by step in Stage, then plays udisks2 for it from a thread that exchanges
 * files with the tool scripts through a spool folder. A script leaves a request file, ServeLoop
 * picks it up, Serve carries it out with system commands, and the output and exit code go back as
 * files. Stage records in members what it has set up, so the destructor can also undo a staging
 * that stopped halfway. The place of the card is not stored: MountPoint asks the kernel whenever
 * it is needed.
 */
#include "tests/support/StagedCard.h"

#include "tests/support/TempFolder.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

const char kMedia[] = "/media";

// A shell command's exit code; its standard output and error in `output` when given.
int Shell(const std::string& command, std::string* output = nullptr) {
    // The command goes through a shell, so paths put into it must not contain blanks or shell
    // characters. The result is -1 when the pipe cannot be opened or the shell did not exit
    // normally; `output` is also filled when the command fails, which is where the error texts in
    // Stage come from.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Command output ends in a newline that would spoil a path or a further command: "/dev/loop3\n"
// becomes "/dev/loop3".
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The last part has to agree with the USER=user that AsUser sets.
std::string UserMediaFolder() {
    return std::string(kMedia) + "/user";
}

// What a tool of the stand-in does: hand its words to the spool, wait for the answer.
constexpr const char* kToolScript = R"SH(#!/bin/sh
spool='@SPOOL@'
id="$$-$(date +%s%N)"
printf '%s' "$(basename "$0")" > "$spool/$id.tmp"
for word in "$@"; do printf '\t%s' "$word" >> "$spool/$id.tmp"; done
mv "$spool/$id.tmp" "$spool/$id.req"
while [ ! -e "$spool/$id.done" ]; do sleep 0.05; done
cat "$spool/$id.out"
code=$(cat "$spool/$id.done")
rm -f "$spool/$id.out" "$spool/$id.done"
exit "$code"
)SH";

// The scripts put a tab before each argument, so arguments with blanks stay whole: "udisksctl",
// tab, "mount", tab, "-b" gives three words.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    std::istringstream in(line);
    while (std::getline(in, word, '\t'))
        out.push_back(word);
    return out;
}

// The object udisks2 publishes for a block device: its kernel name, other bytes as "_xx".
std::string ObjectPathOf(const std::string& device) {
    // "/dev/loop3" gives a path ending in "/loop3". The name is copied as it stands, which is
    // enough for a loop device's letters and digits.
    return "/org/freedesktop/UDisks2/block_devices/" + device.substr(device.rfind('/') + 1);
}

} // namespace

std::string StagedCard::Stage(const fs::path& work, int megabytes, const std::string& label) {
    if (geteuid() != 0)
        return "staging a loop device needs root";
    for (const char* tool :
         {"/usr/sbin/losetup", "/usr/sbin/mkfs.fat", "/usr/bin/setpriv", "/usr/sbin/blkid"}) {
        if (access(tool, X_OK) != 0)
            return std::string(tool) + " is not installed";
    }
    // A namespace of our own: the mounts below are this process's and its children's only.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "no private mount namespace here";
    fs::create_directories(kMedia);
    // This comes after the mount tree was made private; on a shared tree the new mount would
    // spread to the namespace the process came from.
    if (mount("tmpfs", kMedia, "tmpfs", 0, "mode=0755") != 0)
        return "could not lay a tmpfs over /media";
    m_mediaMounted = true;
    // ToolsFolder() is derived from m_work, so this must be set before the folder is used below.
    m_work = work;
    fs::create_directories(work / "spool");
    // The scripts run as the ordinary user and create, rename and delete files here, while the
    // answers are written by root.
    fs::permissions(work / "spool", fs::perms::all);
    fs::create_directories(ToolsFolder());
    for (const char* tool : {"udisksctl", "gdbus"}) {
        std::string script = kToolScript;
        // 7 is the length of "@SPOOL@". The path lands between single quotes in the script, so it
        // must not contain one.
        script.replace(script.find("@SPOOL@"), 7, (work / "spool").string());
        WriteFile(ToolsFolder() / tool, script);
        fs::permissions(ToolsFolder() / tool, fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
    }

    const fs::path image = work / "card.img";
    { std::ofstream(image, std::ios::binary); }
    // The cast comes before the shift so that large sizes do not overflow an int; 64 megabytes
    // become 67108864 bytes.
    fs::resize_file(image, static_cast<uintmax_t>(megabytes) << 20);
    std::string out;
    if (Shell("/usr/sbin/losetup -f --show " + image.string(), &out) != 0)
        return "no loop device: " + Trimmed(out);
    m_device = Trimmed(out);
    if (Shell("/usr/sbin/mkfs.fat -F 32 -n " + label + " " + m_device, &out) != 0)
        return "mkfs.fat failed: " + Trimmed(out);
    // Loop devices report themselves fixed; a card reader's disk says removable.
    const std::string flag = "/sys/class/block/" + m_device.substr(5) + "/removable";
    // substr(5) above drops "/dev/", so "/dev/loop3" leads to /sys/class/block/loop3/removable. A
    // file holding "1" is bound over that attribute, and whoever reads it in this namespace sees a
    // removable disk.
    WriteFile(work / "removable", "1\n");
    if (mount((work / "removable").c_str(), flag.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "could not mark " + m_device + " removable";
    m_removableBound = true;

    fs::create_directories(UserMediaFolder());
    chown(UserMediaFolder().c_str(), kUser, kUser);
    const fs::path probe = work / "probe";
    fs::create_directories(probe);
    m_fat = Shell("mount -t vfat " + m_device + " " + probe.string()) == 0;
    if (m_fat)
        umount(probe.c_str());
    else
        m_note = "the kernel cannot mount FAT here: the card's tree is a tmpfs mounted from " + m_device +
                 " (the device, its FAT32 format, the remount and the ordinary user are real)";
    if (!Mount(UserMediaFolder() + "/" + label))
        return "could not mount " + m_device;
    // Started last: the thread inherits the private namespace, and it reads m_device, m_fat and
    // m_work without a lock, which works because they no longer change after this point.
    m_server = std::thread([this] { ServeLoop(); });
    return {};
}

StagedCard::~StagedCard() {
    // The thread is stopped and joined first, so that it cannot mount the card again while things
    // are being taken down. It is not joinable when Stage gave up early.
    m_stop = true;
    if (m_server.joinable())
        m_server.join();
    const std::string at = MountPoint();
    // MNT_DETACH takes the mount out of the tree even if a program still has files open on it. The
    // card goes before its loop device is detached, and /media goes last because the card is
    // mounted below it.
    if (!at.empty())
        umount2(at.c_str(), MNT_DETACH);
    if (m_removableBound)
        umount2(("/sys/class/block/" + m_device.substr(5) + "/removable").c_str(), MNT_DETACH);
    if (!m_device.empty())
        Shell("/usr/sbin/losetup -d " + m_device);
    if (m_mediaMounted)
        umount2(kMedia, MNT_DETACH);
}

bool StagedCard::Mount(const std::string& folder) {
    fs::create_directories(folder);
    // FAT stores no owners, so the ordinary user gets the files through mount options. The tmpfs
    // variant names the device as its source, which is what MountPoint looks for; unlike a real
    // FAT mount, it loses its files at each unmount.
    const std::string owner = "uid=" + std::to_string(kUser) + ",gid=" + std::to_string(kUser);
    const std::string command =
        m_fat ? "mount -t vfat -o " + owner + " " + m_device + " " + folder
              : "mount -t tmpfs -o size=64m,mode=0755," + owner + " " + m_device + " " + folder;
    return Shell(command) == 0;
}

std::string StagedCard::MountPoint() const {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // The number of optional fields before the "-" varies, so the source is found from the
        // dash: in "- vfat /dev/loop3 rw" it is the second field after it. The mount point has a
        // fixed place, the fifth field. With no device staged nothing matches, and the result is
        // empty.
        const auto dash = std::find(f.begin(), f.end(), "-");
        if (dash != f.end() && dash + 2 < f.end() && *(dash + 2) == m_device && f.size() > 4)
            return f[4];
    }
    return {};
}

std::vector<std::string> StagedCard::Requests() const {
    std::vector<std::string> out;
    // The lines are the requests as the scripts wrote them, with tabs between the words.
    std::istringstream in(ReadFile(m_work / "requests.txt"));
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> StagedCard::AsUser(const std::vector<std::string>& argv,
                                            const std::vector<std::string>& env) const {
    const std::string user = std::to_string(kUser);
    std::vector<std::string> out = {"/usr/bin/setpriv",
                                    "--reuid=" + user,
                                    "--regid=" + user,
                                    "--clear-groups",
                                    "/usr/bin/env",
                                    "-i",
                                    "PATH=" + ToolsFolder().string() + ":/usr/bin:/bin",
                                    "USER=user",
                                    "LANG=C.UTF-8"};
    out.insert(out.end(), env.begin(), env.end());
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// udisks2's answers for the staged device; anything else is refused as udisksd would.
int StagedCard::Serve(const std::string& request, std::string& output) {
    const std::vector<std::string> w = Words(request);
    const auto has = [&w](const std::string& word) { return std::find(w.begin(), w.end(), word) != w.end(); };
    // udisksctl names the device file and gdbus the object path, so either one counts. A match
    // also proves that there is at least one word, which w[0] below relies on.
    const bool ours = has(m_device) || has(ObjectPathOf(m_device));
    if (!ours || !(has("--no-user-interaction") || w[0] == "gdbus")) {
        output = "Error: not authorized for this device\n";
        return 1;
    }
    if (w[0] == "udisksctl" && w.size() > 1 && w[1] == "unmount") {
        // A plain umount, unlike the one in the destructor: it fails while a program has files
        // open on the card, and that failure is the answer the caller gets.
        const std::string at = MountPoint();
        if (at.empty() || umount(at.c_str()) != 0) {
            output = "Error unmounting " + m_device + ": target is busy\n";
            return 1;
        }
        rmdir(at.c_str()); // udisksd removes the folder it made
        output = "Unmounted " + m_device + ".\n";
        return 0;
    }
    if (w[0] == "gdbus" && has("org.freedesktop.UDisks2.Block.Format") && has("vfat")) {
        if (!MountPoint().empty()) {
            output = "Error: the device is mounted\n";
            return 1;
        }
        // The options arrive as text such as {'label': <'CARD'>}, which yields -n 'CARD'. The
        // pattern admits no quote character, so the label cannot break out of the quotes in the
        // command. A label with other characters does not match, and the card is formatted without
        // one.
        std::smatch label;
        const std::string options = w.back();
        std::string command = "/usr/sbin/mkfs.fat -F 32 ";
        if (std::regex_search(options, label, std::regex("'label': <'([A-Za-z0-9 _-]*)'>")))
            command += "-n '" + label[1].str() + "' ";
        const int code = Shell(command + m_device, &output);
        // "()" is how gdbus prints a reply without values; on failure the text from mkfs.fat is
        // passed on instead.
        output = code == 0 ? "()\n" : output;
        return code == 0 ? 0 : 1;
    }
    if (w[0] == "udisksctl" && w.size() > 1 && w[1] == "mount") {
        std::string label, uuid;
        Shell("/usr/sbin/blkid -s LABEL -o value " + m_device, &label);
        Shell("/usr/sbin/blkid -s UUID -o value " + m_device, &uuid);
        // The label read back from the device names the folder, so a format with a new label moves
        // the card to a new place; without a label the UUID is used.
        const std::string name = Trimmed(label).empty() ? Trimmed(uuid) : Trimmed(label);
        const std::string folder = UserMediaFolder() + "/" + name;
        // Checked from left to right, so Mount runs only when there is a name and the card is not
        // mounted yet.
        if (name.empty() || !MountPoint().empty() || !Mount(folder)) {
            output = "Error mounting " + m_device + "\n";
            return 1;
        }
        output = "Mounted " + m_device + " at " + folder + "\n";
        return 0;
    }
    output = "Error: unknown request\n";
    return 1;
}

void StagedCard::ServeLoop() {
    const fs::path spool = m_work / "spool";
    while (!m_stop) {
        std::error_code error;
        for (const fs::directory_entry& e : fs::directory_iterator(spool, error)) {
            // A script writes its request under .tmp and renames it when complete, so a .req file
            // is never half written.
            if (e.path().extension() != ".req")
                continue;
            const std::string request = ReadFile(e.path());
            // Removed before it is served, so the next pass does not carry out the same request
            // again.
            fs::remove(e.path());
            std::string output;
            const int code = Serve(request, output);
            // Logged before the answer goes out, so once a tool has returned, its request is
            // already in Requests().
            std::ofstream(m_work / "requests.txt", std::ios::app) << request << "\n";
            // For "17-99.req" this writes 17-99.out, then 17-99.tmp with the exit code, then
            // renames that to 17-99.done. The script waits for .done and then reads both files, so
            // .out has to be finished first, and the rename keeps it from seeing an empty code.
            // replace_extension changes `answer` itself, which is why it names the .tmp file at
            // the rename.
            fs::path answer = e.path();
            WriteFile(answer.replace_extension(".out"), output);
            WriteFile(answer.replace_extension(".tmp"), std::to_string(code));
            fs::rename(answer, fs::path(answer).replace_extension(".done"));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace testsupport
