// Files and folders on POSIX: stat, mkdir, rename and directory listing, with the program's
// Windows-form paths translated at the entry of every call.
#include "platform/Files.h"

#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// FileTime counts from the start of 1601, Unix time from 1970; this is the distance between the
// two in seconds.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
// One tick is 100 nanoseconds, hence the divisions and multiplications by 100 below.
constexpr uint64_t kTicksPerSecond = 10000000ULL;

FileTime FromTimespec(const struct statx_timestamp& t) {
    return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}
FileTime FromTimespec(const timespec& t) {
    return FileTimeFromUnix(t.tv_sec, static_cast<uint32_t>(t.tv_nsec));
}

// The owner's write bit alone decides: 0444 is read-only, 0644 is not, whatever group and others
// may do.
bool ReadOnlyMode(mode_t mode) {
    return (mode & S_IWUSR) == 0;
}

// ENOENT on a path whose folder is missing is "path not found", as callers distinguish the two.
Error MissingError(const std::string& native) {
    // With no slash, or only the leading one, the folder is the working directory or the root, so
    // just the last name can be missing.
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return kFileNotFound;
    struct stat st {};
    if (stat(native.substr(0, slash).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return kPathNotFound;
    return kFileNotFound;
}

// Must run straight after the failed call. errno is saved first because the stat in MissingError
// may overwrite it.
Error LastError(const std::string& native) {
    const int err = errno;
    if (err == ENOENT)
        return MissingError(native);
    return ErrorFromErrno(err);
}

DirEntry EntryFromStat(std::string name, const struct stat& st) {
    DirEntry e;
    e.name = std::move(name);
    e.isDirectory = S_ISDIR(st.st_mode);
    e.readOnly = ReadOnlyMode(st.st_mode);
    e.size = e.isDirectory ? 0 : static_cast<uint64_t>(st.st_size);
    e.writeTime = FromTimespec(st.st_mtim);
    return e;
}

timespec ToTimespec(FileTime t) {
    timespec ts{};
    // Zero stands for "leave this time alone"; utimensat skips a field marked UTIME_OMIT.
    if (t == 0) {
        ts.tv_nsec = UTIME_OMIT;
        return ts;
    }
    ts.tv_sec = UnixFromFileTime(t);
    // The ticks past the whole second: 116444736000000005 gives tv_sec 0 and 5 ticks, so 500
    // nanoseconds. The remainder is never negative, even before 1970, because UnixFromFileTime
    // rounds down.
    const int64_t ticksInto = static_cast<int64_t>(t) -
                              (ts.tv_sec + kSecondsFrom1601To1970) * static_cast<int64_t>(kTicksPerSecond);
    ts.tv_nsec = static_cast<long>(ticksInto * 100);
    return ts;
}

} // namespace

FileTime FileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    const int64_t since1601 = seconds + kSecondsFrom1601To1970;
    // A time before 1601 has no unsigned form and becomes 0, the value ToTimespec later takes as
    // "leave alone".
    if (since1601 < 0)
        return 0;
    return static_cast<uint64_t>(since1601) * kTicksPerSecond + nanoseconds / 100;
}

int64_t UnixFromFileTime(FileTime t) {
    // The division happens on the unsigned count from 1601, before the shift, so it drops the
    // fraction towards the past on both sides of 1970.
    return static_cast<int64_t>(t / kTicksPerSecond) - kSecondsFrom1601To1970;
}

FileTime FileTimeNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FromTimespec(ts);
}

FileInfo GetFileInfo(std::string_view path) {
    FileInfo info;
    const std::string native = ToNativePath(path);
    struct statx sx {};
    // Links are followed. On failure info goes back as constructed, without exists being set here.
    if (statx(AT_FDCWD, native.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return info;
    info.exists = true;
    info.isDirectory = S_ISDIR(sx.stx_mode);
    info.readOnly = ReadOnlyMode(sx.stx_mode);
    info.size = info.isDirectory ? 0 : sx.stx_size;
    info.accessTime = FromTimespec(sx.stx_atime);
    info.writeTime = FromTimespec(sx.stx_mtime);
    // Not every file system keeps a birth time. The mask tells whether the kernel filled it in;
    // otherwise the time of the last status change stands in.
    info.creationTime = (sx.stx_mask & STATX_BTIME) ? FromTimespec(sx.stx_btime) : FromTimespec(sx.stx_ctime);
    return info;
}

bool PathExists(std::string_view path) {
    struct stat st {};
    // stat follows links, so a dangling link counts as missing.
    return stat(ToNativePath(path).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
    struct stat st {};
    return stat(ToNativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Error CreateFolder(std::string_view path) {
    const std::string native = ToNativePath(path);
    if (mkdir(native.c_str(), 0777) == 0)
        return kOk;
    // For mkdir, ENOENT means a missing parent, so the lookup in MissingError is not needed.
    if (errno == ENOENT)
        return kPathNotFound;
    return ErrorFromErrno(errno);
}

Error CreateFolderTree(std::string_view path) {
    std::string native = ToNativePath(path);
    // Trailing slashes would make the loop below try the same folder twice; a lone "/" is kept.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat st {};
    if (stat(native.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? kOk : kAlreadyExists;
    // Each prefix that ends at a slash or at the end of the path is made in turn: "/a/b" makes
    // "/a", then "/a/b". Starting at 1 skips the leading slash.
    for (size_t pos = 1; pos <= native.size(); ++pos) {
        if (pos != native.size() && native[pos] != '/')
            continue;
        const std::string part = native.substr(0, pos);
        // EEXIST may also mean a file in the way. In the middle of the path the next mkdir then
        // fails; at the end the IsDirectory check catches it.
        if (mkdir(part.c_str(), 0777) == 0 || errno == EEXIST)
            continue;
        return ErrorFromErrno(errno);
    }
    return IsDirectory(path) ? kOk : kPathNotFound;
}

Error RemoveFolder(std::string_view path) {
    const std::string native = ToNativePath(path);
    if (rmdir(native.c_str()) == 0)
        return kOk;
    // POSIX lets rmdir report a folder with entries as EEXIST as well as ENOTEMPTY.
    if (errno == EEXIST)
        return kDirNotEmpty;
    return LastError(native);
}

Error DeleteFile(std::string_view path) {
    const std::string native = ToNativePath(path);
    if (unlink(native.c_str()) == 0)
        return kOk;
    // Linux answers EISDIR when unlink is given a folder; callers see that as access denied.
    if (errno == EISDIR)
        return kAccessDenied;
    return LastError(native);
}

Error MoveFile(std::string_view from, std::string_view to) {
    const std::string src = ToNativePath(from);
    const std::string dst = ToNativePath(to);
    if (rename(src.c_str(), dst.c_str()) == 0)
        return kOk;
    if (errno != EXDEV)
        return LastError(src);
    // Another volume: copy beside the target, then swap it in and drop the source.
    if (IsDirectory(from))
        return kNotSupported;
    // The source is removed only after the copy reports success, so a failed copy leaves it in
    // place. If the unlink fails, both files remain and the error is returned.
    const Error copied = CopyFileWithProgress(from, to, nullptr, false);
    if (copied != kOk)
        return copied;
    return unlink(src.c_str()) == 0 ? kOk : ErrorFromErrno(errno);
}

Error SetReadOnly(std::string_view path, bool readOnly) {
    const std::string native = ToNativePath(path);
    struct stat st {};
    if (stat(native.c_str(), &st) != 0)
        return LastError(native);
    mode_t mode = st.st_mode & 07777;
    // Setting clears all three write bits, clearing restores only the owner's: 0664 becomes 0444,
    // then 0644.
    mode = readOnly ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return chmod(native.c_str(), mode) == 0 ? kOk : ErrorFromErrno(errno);
}

Error SetFileTimes(std::string_view path, FileTime /*creation: not settable on Linux*/, FileTime access,
                   FileTime write) {
    const std::string native = ToNativePath(path);
    // utimensat expects the access time first and the modification time second.
    const timespec times[2] = {ToTimespec(access), ToTimespec(write)};
    return utimensat(AT_FDCWD, native.c_str(), times, 0) == 0 ? kOk : LastError(native);
}

Error ListFolder(std::string_view path, std::vector<DirEntry>& out) {
    out.clear();
    const std::string native = ToNativePath(path);
    DIR* dir = opendir(native.c_str());
    if (!dir)
        return LastError(native);
    // This descriptor belongs to dir and ends with closedir; it must not be closed on its own.
    const int dfd = dirfd(dir);
    struct stat st {};
    // The two dot entries are put first whatever order readdir gives, and the loop skips them so
    // they are not listed twice.
    if (fstat(dfd, &st) == 0)
        out.push_back(EntryFromStat(".", st));
    if (fstatat(dfd, "..", &st, 0) == 0)
        out.push_back(EntryFromStat("..", st));
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        // A dangling link is still listed, as itself.
        if (fstatat(dfd, d->d_name, &st, 0) != 0 && fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        out.push_back(EntryFromStat(name, st));
    }
    closedir(dir);
    return kOk;
}

} // namespace platform
