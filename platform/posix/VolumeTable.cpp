/*
 * Gives drive letters to the volumes of a Linux system by merging the kernel's mount table with
 * volumes declared in a text file. Snapshot reads the mounts again when forced or when they may
 * have changed, but merges on each call, since declarations and their folders change without a
 * report from the kernel. Letters already given are remembered, so a volume keeps its letter while
 * it stays mounted and no declaration claims it. Labels and ejected marks live in files beside the
 * declarations. One mutex guards the shared state, and ReadMounts and Merge count on Snapshot
 * holding it.
 */
#include "VolumeTable.h"

#include "BlockDevices.h"
#include "DeclaredVolumes.h"
#include "EjectedMarks.h"
#include "MountInfo.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

constexpr const char* kProcMountInfo = "/proc/self/mountinfo";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A mount point that exists and is not a folder (a bound file) never gets a letter.
bool IsBoundFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Needs a source under /dev/, which drops tmpfs, proc and the like. The dot in "fuse." matters:
// the type "fuseblk" is not matched and can still get a letter.
bool IsLetterable(const MountEntry& e) {
    if (e.source.rfind("/dev/", 0) != 0)
        return false;
    if (e.fsType == "squashfs")
        return false;
    if (e.fsType.rfind("fuse.", 0) == 0)
        return false;
    return true;
}

// A path set in the sources wins over the environment; an empty result means that no volumes are
// declared.
std::string DeclaredPath(const VolumeSources& sources) {
    if (!sources.declaredPath.empty())
        return sources.declaredPath;
    const char* env = std::getenv("MIREVO_VOLUMES");
    return env && *env ? std::string(env) : std::string();
}

std::string LabelKey(char letter, const std::string& folder) {
    return std::string(1, letter) + "\t" + folder;
}

// Lines "E<tab>folder<tab>label"; the last line of a key wins.
std::map<std::string, std::string> ReadLabels(const std::string& path) {
    std::map<std::string, std::string> out;
    std::istringstream in(ReadAll(path));
    std::string line;
    while (std::getline(in, line)) {
        // The key holds a tab itself, so the split is at the last one: E, tab, /a, tab, WORK gives
        // the label WORK. With only E, tab, /a the last tab is at 1, so the line has no label and
        // is skipped.
        const size_t tab = line.rfind('\t');
        if (tab == std::string::npos || tab < 2)
            continue;
        out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

// The whole file is rewritten from what ReadLabels understood, so lines it skipped are gone
// afterwards.
bool WriteLabel(const std::string& path, const std::string& key, const std::string& label) {
    std::map<std::string, std::string> labels = ReadLabels(path);
    labels[key] = label;
    std::string text;
    for (const auto& [k, v] : labels)
        text += k + "\t" + v + "\n";
    return WriteFileAtomic(path, text) == kOk;
}

std::string EjectedPath(const std::string& declaredPath) {
    return declaredPath + ".ejected";
}

// The declarations that count: an ejected simulated card is as gone as a pulled-out one.
std::vector<DeclaredVolume> ReadDeclared(const VolumeSources& sources) {
    const std::string path = DeclaredPath(sources);
    if (path.empty())
        return {};
    const size_t slash = path.rfind('/');
    // The folder of the declarations: "/etc/v" gives "/etc", "/v" gives "/" and a bare "v" gives
    // ".".
    const std::string base =
        slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    std::vector<DeclaredVolume> declared = ParseDeclaredVolumes(ReadAll(path), base);
    const std::vector<EjectedMark> marks = ReadEjectedMarks(EjectedPath(path), path);
    std::erase_if(declared,
                  [&](const DeclaredVolume& d) { return IsMarkedEjected(marks, d.letter, d.folder); });
    return declared;
}

} // namespace

VolumeTable& VolumeTable::Instance() {
    static VolumeTable table;
    return table;
}

bool VolumeTable::MountTableChanged() {
    if (!m_haveMounts || m_sources.mountInfoPath != kProcMountInfo)
        return true;
    if (m_watchFd < 0)
        return true;
    pollfd p{m_watchFd, POLLPRI, 0};
    // An error from poll also counts as a change, which costs only another read.
    return poll(&p, 1, 0) != 0; // the kernel flags every change of the table with POLLPRI|POLLERR
}

void VolumeTable::ReadMounts() {
    if (m_sources.mountInfoPath == kProcMountInfo && m_watchFd < 0) {
        // Opened before the table is read, so a change during the read is reported and the next
        // Snapshot reads again.
        m_watchFd = open(kProcMountInfo, O_RDONLY | O_CLOEXEC);
        if (m_watchFd >= 0) {
            pollfd p{m_watchFd, POLLPRI, 0};
            poll(&p, 1, 0); // consume the first report: what follows is read now
        }
    }
    m_mounts.clear();
    m_root = VolumeInfo{};
    m_root.letter = 'C';
    m_root.mountPoint = "/";
    m_root.type = DriveType::Fixed;
    std::set<std::string> seen;
    const std::vector<MountEntry> entries = ParseMountInfo(ReadAll(m_sources.mountInfoPath));
    // The root goes first so that its device number is in seen: the same file system mounted
    // elsewhere then gets no letter, wherever it stands in the list.
    for (const MountEntry& e : entries) {
        if (e.mountPoint == "/") {
            m_root.device = e.source.rfind("/dev/", 0) == 0 ? e.source : std::string();
            m_root.fsType = e.fsType;
            seen.insert(e.majorMinor);
        }
    }
    for (const MountEntry& e : entries) {
        if (e.mountPoint == "/" || !IsLetterable(e) || IsBoundFile(e.mountPoint))
            continue;
        if (!seen.insert(e.majorMinor).second)
            continue; // the same file system mounted again
        RealMount m;
        // Holds the place as well as the device number, so a device mounted elsewhere counts as
        // new here and gets its letter back through m_lastLetter.
        m.key = e.majorMinor + "|" + e.mountPoint;
        m.info.mountPoint = e.mountPoint;
        m.info.device = e.source;
        m.info.fsType = e.fsType;
        m.info.readOnly = e.readOnly;
        m.info.type = (e.fsType == "iso9660" || e.fsType == "udf")
                          ? DriveType::CdRom
                          : ClassifyBlockDevice(m_sources.sysfsRoot, e.majorMinor, e.source);
        m_mounts.push_back(std::move(m));
    }
    m_haveMounts = true;
}

std::vector<VolumeRecord> VolumeTable::Merge() {
    std::vector<VolumeRecord> out;
    std::set<char> reserved;
    for (DeclaredVolume& d : ReadDeclared(m_sources)) {
        if (!IsFolder(d.folder))
            continue; // a declared card is "inserted" while its folder exists
        VolumeRecord r;
        r.info.letter = d.letter;
        r.info.mountPoint = d.folder;
        r.info.fsType = "vfat";
        r.info.type = d.type;
        r.info.declared = true;
        r.declaredLabel = d.label;
        r.capacity = d.capacity;
        reserved.insert(d.letter);
        out.push_back(std::move(r));
    }
    std::set<std::string> present;
    for (const RealMount& m : m_mounts)
        present.insert(m.key);
    // Frees letters whose mount is gone or that a declaration now claims. m_lastLetter is left
    // alone, so the device can regain its letter later.
    for (auto it = m_assigned.begin(); it != m_assigned.end();) {
        const bool keep = present.count(it->second) && !reserved.count(it->first);
        it = keep ? std::next(it) : m_assigned.erase(it);
    }
    const auto letterOf = [this](const std::string& key) {
        for (const auto& [l, k] : m_assigned) {
            if (k == key)
                return l;
        }
        return '\0';
    };
    const auto take = [&](const RealMount& m, char letter) {
        m_assigned[letter] = m.key;
        m_lastLetter[m.info.device] = letter;
    };
    // A device mounted again (at a new place after a format, say) gets back the letter it had,
    // before any newcomer takes the lowest free one.
    for (const RealMount& m : m_mounts) {
        const auto last = m_lastLetter.find(m.info.device);
        if (!letterOf(m.key) && last != m_lastLetter.end() && !reserved.count(last->second) &&
            !m_assigned.count(last->second))
            take(m, last->second);
    }
    for (const RealMount& m : m_mounts) {
        char letter = letterOf(m.key);
        // C belongs to the root, so the search starts at D: with D declared and E assigned, a
        // newcomer gets F. A mount that already has a letter skips the loop.
        for (char l = 'D'; !letter && l <= 'Z'; ++l) {
            if (!reserved.count(l) && !m_assigned.count(l))
                letter = l;
        }
        if (!letter)
            continue; // more volumes than letters
        take(m, letter);
        VolumeRecord r;
        r.info = m.info;
        r.info.letter = letter;
        out.push_back(std::move(r));
    }
    VolumeRecord root;
    root.info = m_root;
    out.push_back(std::move(root));
    std::sort(out.begin(), out.end(),
              [](const VolumeRecord& a, const VolumeRecord& b) { return a.info.letter < b.info.letter; });
    return out;
}

std::vector<VolumeRecord> VolumeTable::Snapshot(bool force) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (force || MountTableChanged())
        ReadMounts();
    return Merge();
}

// Snapshot takes the mutex, so this must not be called with it held. out is untouched when the
// letter is not found.
bool VolumeTable::Find(char letter, VolumeRecord& out) {
    for (VolumeRecord& r : Snapshot(false)) {
        if (r.info.letter == letter) {
            out = std::move(r);
            return true;
        }
    }
    return false;
}

void VolumeTable::SetSources(const VolumeSources& sources) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sources = sources;
    m_haveMounts = false;
    m_assigned.clear();
    m_lastLetter.clear();
    m_labelOverrides.clear();
}

VolumeSources VolumeTable::Sources() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sources;
}

// Forgets what is in memory but keeps the sources; labels and ejected marks on disk stay in force.
void VolumeTable::Reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_haveMounts = false;
    m_assigned.clear();
    m_lastLetter.clear();
    m_labelOverrides.clear();
}

std::string VolumeTable::DeclaredLabel(const VolumeRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string key = LabelKey(record.info.letter, record.info.mountPoint);
    // Memory comes before the file because it holds only labels that SetLabelOverride could not
    // write there.
    const auto memory = m_labelOverrides.find(key);
    if (memory != m_labelOverrides.end())
        return memory->second;
    const std::string path = DeclaredPath(m_sources);
    if (!path.empty()) {
        const std::map<std::string, std::string> kept = ReadLabels(path + ".labels");
        const auto it = kept.find(key);
        if (it != kept.end())
            return it->second;
    }
    return record.declaredLabel;
}

void VolumeTable::SetLabelOverride(char letter, const std::string& label) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string clean = label;
    // Tabs and line ends separate the fields and lines of the label file, so one inside a label
    // would break its record.
    for (char& c : clean) {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
    }
    const std::string path = DeclaredPath(m_sources);
    for (const DeclaredVolume& d : ReadDeclared(m_sources)) {
        if (d.letter != letter)
            continue;
        const std::string key = LabelKey(letter, d.folder);
        if (!path.empty() && WriteLabel(path + ".labels", key, clean)) {
            // The file now has the newest label; an older one left in memory would hide it in
            // DeclaredLabel.
            m_labelOverrides.erase(key);
        } else {
            m_labelOverrides[key] = clean;
        }
    }
}

// Touches no folder: the mark makes ReadDeclared leave the volume out from the next call on. A
// letter that is not declared, is already ejected or has lost its folder gives kPathNotFound.
Error VolumeTable::MarkEjected(char letter) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string path = DeclaredPath(m_sources);
    for (const DeclaredVolume& d : ReadDeclared(m_sources)) {
        if (d.letter != letter || !IsFolder(d.folder))
            continue;
        const std::string marks = EjectedPath(path);
        return WriteFileAtomic(marks, WithEjectedMark(ReadEjectedMarks(marks, path), letter, d.folder));
    }
    return kPathNotFound;
}

// Ejected volumes are already left out by ReadDeclared, and one whose folder is gone counts as not
// inserted.
std::vector<std::string> VolumeTable::DeclaredFolders() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const DeclaredVolume& d : ReadDeclared(m_sources)) {
        if (IsFolder(d.folder))
            out.push_back(d.folder);
    }
    return out;
}

} // namespace platform::detail
