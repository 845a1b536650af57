// Folder work for the medium: emptying a declared volume's folder without following links,
// flushing a folder's entries, telling links apart.
#include "platform/Format.h"

#include "FormatSteps.h"
#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// EmptyAt counts the volume's own folder as depth 0, so a subfolder found at depth 64 is not
// entered and makes the result false. Each level holds one open descriptor and one stack frame,
// and the cap bounds both.
constexpr int kMaxDepth = 64;

// Removes the entries of an open folder; `dirFd` is consumed. Links are removed as links.
bool EmptyAt(int dirFd, int depth) {
    // On success the stream owns dirFd, and closedir closes it; only the failure path closes it by
    // hand.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            // The call stands before "&& ok" so that it runs even after an earlier failure: one
            // stubborn entry turns the result false, but the others are still removed.
            ok = unlinkat(dirFd, d->d_name, 0) == 0 && ok;
            continue;
        }
        if (depth >= kMaxDepth) {
            ok = false;
            continue;
        }
        fchmodat(dirFd, d->d_name, (st.st_mode & 07777) | S_IRWXU, 0); // read-only folders too
        const int child = openat(dirFd, d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The recursive call closes child itself. Whatever it could not remove also makes the
        // AT_REMOVEDIR below fail, as that takes empty folders only.
        ok = child >= 0 && EmptyAt(child, depth + 1) && ok;
        ok = unlinkat(dirFd, d->d_name, AT_REMOVEDIR) == 0 && ok;
    }
    // This must come before closedir, which closes dirFd.
    fsync(dirFd);
    closedir(dir);
    return ok;
}

} // namespace

namespace detail {

bool EmptyHostFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    return EmptyAt(fd, 0);
}

} // namespace detail

namespace {
// Holds one injected error. FlushFolder swaps it for kOk as it reads it, so each injection fails a
// single flush.
std::atomic<Error> g_folderFlushFault{kOk};
} // namespace

void InjectFolderFlushFault(Error error) {
    g_folderFlushFault.store(error);
}

Error FlushFolder(std::string_view path) {
    if (const Error fault = g_folderFlushFault.exchange(kOk); fault != kOk)
        return fault;
    const std::string native = ToNativePath(path);
    const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    // errno is read before close, which may overwrite it.
    const Error result = fsync(fd) == 0 ? kOk : ErrorFromErrno(errno);
    close(fd);
    return result;
}

bool IsSymbolicLink(std::string_view path) {
    std::string native = ToNativePath(path);
    // With a trailing slash lstat would follow the link and describe its target. "/media/a/"
    // becomes "/media/a", while "/" keeps its only character.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    struct stat st {};
    return lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace platform
