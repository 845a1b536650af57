// Folders held open (the *at family of calls): names are single entries of the folder, and
// nothing is followed below it (O_NOFOLLOW, AT_SYMLINK_NOFOLLOW).
#include "platform/Folder.h"

#include "FileFlush.h"
#include "TemporaryName.h"
#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// O_DIRECTORY refuses anything but a folder, O_NOFOLLOW refuses a link as the last part of the
// path, and O_CLOEXEC keeps the descriptor out of programs started later.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// ELOOP is a link where a file was asked for.
Error OpenError(int err) {
    return err == ELOOP ? kNotARegularFile : ErrorFromErrno(err);
}

bool IsLinkAt(int fd, const std::string& name) {
    struct stat st {};
    return fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// A folder of `dirFd` (AT_FDCWD: a host path); a link there answers ENOTDIR to the open, told
// apart here.
int OpenFolderAt(int dirFd, const std::string& name, Error& error) {
    const int fd = openat(dirFd, name.c_str(), kFolderFlags);
    if (fd < 0)
        error = errno == ENOTDIR && IsLinkAt(dirFd, name) ? kNotARegularFile : OpenError(errno);
    else
        error = kOk;
    return fd;
}

FileInfo InfoFromStat(const struct stat& st) {
    FileInfo info;
    info.exists = true;
    info.isDirectory = S_ISDIR(st.st_mode);
    info.readOnly = (st.st_mode & S_IWUSR) == 0;
    // Only regular files report a size; folders, links and devices give 0.
    info.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    info.accessTime = FileTimeFromUnix(st.st_atim.tv_sec, static_cast<uint32_t>(st.st_atim.tv_nsec));
    info.writeTime = FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
    // struct stat carries no birth time, so the time of the last status change is used.
    info.creationTime = FileTimeFromUnix(st.st_ctim.tv_sec, static_cast<uint32_t>(st.st_ctim.tv_nsec));
    return info;
}

// A regular file of the folder `dirFd`, opened for reading without blocking and left blocking.
int OpenRegularAt(int dirFd, const std::string& name, Error& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before its type could
    // be checked.
    const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = OpenError(errno);
        return -1;
    }
    struct stat st {};
    // The check is made on the open descriptor, not on the name, so it concerns the very file that
    // will be read. If fstat fails, st is still zeroed and the answer is kNotARegularFile.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? kAccessDenied : kNotARegularFile;
        close(fd);
        return -1;
    }
    // The other status flags are read back and kept; only the non-blocking one is dropped.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    error = kOk;
    return fd;
}

// A trailing slash would make the system follow a link despite O_NOFOLLOW, and would leave
// OpenRegularFile with an empty last name. The root stays "/".
std::string TrimmedNative(std::string_view path) {
    std::string native = ToNativePath(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    return native;
}

} // namespace

Folder::~Folder() {
    if (m_fd >= 0)
        close(m_fd);
}

// The source is left at -1, the mark of a closed folder, so only one object closes the descriptor.
Folder::Folder(Folder&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// The folder held before is closed first, so after a failure the object is closed rather than
// still on the old one. Only the last part of the path is refused as a link; folders above it may
// be links.
Error Folder::Open(std::string_view path) {
    *this = Folder();
    const std::string native = TrimmedNative(path);
    if (native.empty())
        return kPathNotFound;
    Error e = kOk;
    m_fd = OpenFolderAt(AT_FDCWD, native, e);
    return e;
}

Error Folder::Duplicate(Folder& out) const {
    // The copy gets a descriptor of its own, so either object can be closed without the other. A
    // closed folder and a failed duplication both end as kInvalidHandle.
    out = Folder(m_fd < 0 ? -1 : fcntl(m_fd, F_DUPFD_CLOEXEC, 0));
    return out.IsOpen() ? kOk : kInvalidHandle;
}

Error Folder::OpenChild(std::string_view name, Folder& out) const {
    Error e = kOk;
    // The child is opened before out gives up its old descriptor, so out may be this same folder
    // when walking down a path. On failure out ends up closed.
    out = Folder(OpenFolderAt(m_fd, std::string(name), e));
    return e;
}

Error Folder::MakeChild(std::string_view name, Folder& out) const {
    const std::string child(name);
    // A link under this name is removed itself, its target untouched, so that a real folder can
    // take its place.
    if (IsLinkAt(m_fd, child) && unlinkat(m_fd, child.c_str(), 0) != 0)
        return ErrorFromErrno(errno);
    // An existing folder is accepted and reused; whether the entry really is a folder is settled
    // by the OpenChild below.
    if (mkdirat(m_fd, child.c_str(), 0777) != 0 && errno != EEXIST)
        return ErrorFromErrno(errno);
    const Error e = OpenChild(name, out);
    return e == kPathNotFound ? kAlreadyExists : e; // ENOTDIR: a file stands there
}

Error Folder::List(std::vector<DirEntry>& out) const {
    out.clear();
    // fdopendir takes over the descriptor it is given, and reading moves the directory position.
    // Opening "." anew keeps m_fd usable and starts each listing at the beginning.
    const int fd = openat(m_fd, ".", kFolderFlags);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            close(fd);
        return ErrorFromErrno(errno);
    }
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        struct stat st {};
        // An entry that vanished between readdir and the stat is left out instead of failing the
        // whole listing.
        if (name == "." || name == ".." || fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        DirEntry e;
        e.name = name;
        e.isLink = S_ISLNK(st.st_mode);
        e.isDirectory = S_ISDIR(st.st_mode);
        // The mode bits of a link say nothing about its target, so a link is not reported as
        // read-only.
        e.readOnly = !e.isLink && (st.st_mode & S_IWUSR) == 0;
        e.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        e.writeTime = FileTimeFromUnix(st.st_mtim.tv_sec, static_cast<uint32_t>(st.st_mtim.tv_nsec));
        out.push_back(std::move(e));
    }
    closedir(dir);
    return kOk;
}

FileInfo Folder::Info(std::string_view name) const {
    struct stat st {};
    if (m_fd < 0 || fstatat(m_fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return InfoFromStat(st);
}

// The listing is complete before the first removal, so deleting does not disturb the reading. An
// entry that cannot be removed is passed over and not counted; a failed listing gives 0.
int Folder::RemoveStaleTemporaries() const {
    std::vector<DirEntry> entries;
    if (List(entries) != kOk)
        return 0;
    int removed = 0;
    for (const DirEntry& e : entries) {
        if (!e.isLink && !e.isDirectory && detail::IsStaleTemporary(e.name) && Remove(e.name) == kOk)
            ++removed;
    }
    return removed;
}

Error Folder::Remove(std::string_view name) const {
    // Without AT_REMOVEDIR this refuses a folder, and a link is removed itself rather than its
    // target.
    return unlinkat(m_fd, std::string(name).c_str(), 0) == 0 ? kOk : ErrorFromErrno(errno);
}

Error Folder::RemoveFolder(std::string_view name) const {
    if (unlinkat(m_fd, std::string(name).c_str(), AT_REMOVEDIR) == 0)
        return kOk;
    return errno == EEXIST ? kDirNotEmpty : ErrorFromErrno(errno);
}

Error Folder::SetWritable(std::string_view name) const {
    const std::string child(name);
    struct stat st {};
    if (fstatat(m_fd, child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return ErrorFromErrno(errno);
    // The fchmodat below runs with flags 0 and would change the link's target, so links are turned
    // away first.
    if (S_ISLNK(st.st_mode))
        return kNotARegularFile;
    return fchmodat(m_fd, child.c_str(), (st.st_mode & 07777) | S_IWUSR, 0) == 0 ? kOk
                                                                                 : ErrorFromErrno(errno);
}

Error Folder::OpenFile(std::string_view name, File& out) const {
    out.Close();
    Error e = kOk;
    const int fd = OpenRegularAt(m_fd, std::string(name), e);
    if (fd >= 0)
        out.m_fd = fd;
    return e;
}

// The data goes to a temporary name, is flushed and read back, and only then renamed over the
// final name. The rename replaces the target in one step, so a reader finds the old content or the
// new, not a mixture. Any failure before that leaves the old file as it was.
Error Folder::WriteWholeFile(std::string_view name, std::string_view data) const {
    const std::string finalName(name);
    const std::string temp = detail::TemporaryName(finalName);
    File file;
    // O_EXCL makes the call fail if the name is already taken, so no existing file is overwritten.
    // Reading is asked for as well because the data is read back below.
    const int fd = openat(m_fd, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return ErrorFromErrno(errno);
    file.m_fd = fd;
    Error e = file.Write(data.data(), data.size());
    if (e == kOk)
        e = detail::FlushDescriptor(fd);
    // What the device now holds under the temporary name is what a reader will find.
    std::string back(data.size() + 1, '\0');
    // The buffer is one byte longer than the data so that a file that is too long shows: for 5
    // bytes written, up to 6 are asked for, and got must be 5.
    size_t got = 0;
    if (e == kOk && (file.Seek(0) != kOk || file.Read(back.data(), back.size(), &got) != kOk ||
                     std::string_view(back.data(), got) != data))
        e = kWriteFault;
    file.Close();
    if (e == kOk && renameat(m_fd, temp.c_str(), m_fd, finalName.c_str()) != 0)
        e = ErrorFromErrno(errno);
    if (e != kOk)
        unlinkat(m_fd, temp.c_str(), 0);
    return e;
}

Error Folder::Flush() const {
    // fsync on the folder itself puts its entries on the device, such as the rename at the end of
    // WriteWholeFile, which does not call this.
    return fsync(m_fd) == 0 ? kOk : ErrorFromErrno(errno);
}

Error OpenRegularFile(std::string_view path, File& out) {
    out.Close();
    const std::string native = TrimmedNative(path);
    const size_t slash = native.rfind('/');
    // "/tmp/a.txt" splits into "/tmp" and "a.txt". A path without a slash, or the bare root, has
    // no folder and name to split and is kInvalidName.
    if (native.empty() || slash == std::string::npos || slash + 1 == native.size())
        return native.empty() ? kPathNotFound : kInvalidName;
    const std::string parent = slash == 0 ? "/" : native.substr(0, slash);
    Error e = kOk;
    const Folder folder(OpenFolderAt(AT_FDCWD, parent, e));
    // What is missing here is the parent folder, so callers get "path not found" and can tell it
    // from a missing file.
    if (e != kOk)
        return e == kFileNotFound ? kPathNotFound : e;
    // The folder's descriptor closes on return; the opened file has its own and does not depend on
    // it.
    return folder.OpenFile(native.substr(slash + 1), out);
}

} // namespace platform
