// The open-file handle, whole-file helpers and the write-fault seam.
#include "platform/Files.h"

#include "TemporaryName.h"
#include "WriteFault.h"
#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The mutex guards the error and the byte count together; the atomic flag lets a write skip the
// lock while no fault is set.
std::mutex g_faultMutex;
std::atomic<bool> g_faultArmed{false};
Error g_faultError = kOk;
uint64_t g_faultRemaining = 0;

Error OpenError(const std::string& native, int err) {
    if (err != ENOENT)
        return ErrorFromErrno(err);
    // open gives ENOENT both for a missing file and for a missing folder on the way, so the parent
    // decides: "/a/b.txt" gives kFileNotFound when /a is a folder and kPathNotFound when it does
    // not exist.
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return kFileNotFound;
    struct stat st {};
    const std::string parent = native.substr(0, slash);
    return (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ? kFileNotFound : kPathNotFound;
}

int OpenFlags(File::Mode mode) {
    switch (mode) {
    case File::kRead:
        return O_RDONLY;
    case File::kReadWrite:
        return O_RDWR;
    case File::kCreate:
        return O_RDWR | O_CREAT | O_TRUNC;
    case File::kOpenAlways:
        return O_RDWR | O_CREAT;
    case File::kAppend:
        return O_WRONLY | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

// Fsyncs the folder that holds `native`, so a rename into it survives a power cut.
void SyncParent(const std::string& native) {
    const size_t slash = native.rfind('/');
    const std::string parent =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : native.substr(0, slash));
    const int fd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

namespace detail {

bool WriteFaultArmed() {
    return g_faultArmed.load(std::memory_order_acquire);
}

// Says how many of size bytes may still be written, and uses up the allowance. With 100 bytes
// left, a write of 60 passes and leaves 40; the next of 60 gets 40 and sets *error. From then on a
// non-empty write gets 0 until InjectWriteFault is called again.
size_t WriteFaultAllowance(size_t size, Error* error) {
    if (!WriteFaultArmed())
        return size;
    std::lock_guard<std::mutex> lock(g_faultMutex);
    if (g_faultError == kOk)
        return size;
    if (size <= g_faultRemaining) {
        g_faultRemaining -= size;
        return size;
    }
    const size_t allowed = static_cast<size_t>(g_faultRemaining);
    g_faultRemaining = 0;
    *error = g_faultError;
    return allowed;
}

} // namespace detail

void InjectWriteFault(Error error, uint64_t afterBytes) {
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_faultError = error;
    g_faultRemaining = afterBytes;
    g_faultArmed.store(error != kOk, std::memory_order_release);
}

File::~File() {
    Close();
}

File::File(File&& other) noexcept : m_fd(other.m_fd) {
    // Ownership moves: without the -1 both objects would close the same descriptor.
    other.m_fd = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

Error File::Open(std::string_view path, Mode mode) {
    // Closed first, so a failed open leaves no old file behind the handle.
    Close();
    const std::string native = ToNativePath(path);
    // Opened without blocking: a FIFO or a device in a file's place is refused, never waited on
    // (nor read for ever, as /dev/zero would be).
    const int fd = open(native.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return OpenError(native, errno);
    struct stat st {};
    const bool stated = fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        close(fd);
        // A folder is not a file to read or write.
        return stated && S_ISDIR(st.st_mode) ? kAccessDenied : kNotARegularFile;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_fd = fd;
    return kOk;
}

void File::Close() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

// Reads until size bytes are in or the file ends, so fewer bytes with kOk mean the end was
// reached. On an error *got stays 0, even if some bytes have already been read.
Error File::Read(void* data, size_t size, size_t* got) {
    size_t done = 0;
    if (got)
        *got = 0;
    if (m_fd < 0)
        return kInvalidHandle;
    auto* p = static_cast<uint8_t*>(data);
    while (done < size) {
        const ssize_t n = read(m_fd, p + done, size - done);
        // InstallInterruptFlag sets its handlers without SA_RESTART, so a signal may break off the
        // call; that is no error and the read goes on.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EIO ? kReadFault : ErrorFromErrno(errno);
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (got)
        *got = done;
    return kOk;
}

Error File::Write(const void* data, size_t size) {
    if (m_fd < 0)
        return kInvalidHandle;
    Error fault = kOk;
    // While a fault is armed, the allowed part is really written before the error is returned, as
    // on a disk that fills up midway.
    const size_t allowed = detail::WriteFaultAllowance(size, &fault);
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < allowed) {
        const ssize_t n = write(m_fd, p + done, allowed - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorFromErrno(errno);
        if (n == 0)
            return kDiskFull;
        done += static_cast<size_t>(n);
    }
    return fault;
}

Error File::Seek(uint64_t offset) {
    if (m_fd < 0)
        return kInvalidHandle;
    return lseek(m_fd, static_cast<off_t>(offset), SEEK_SET) < 0 ? ErrorFromErrno(errno) : kOk;
}

Error File::Truncate(uint64_t size) {
    if (m_fd < 0)
        return kInvalidHandle;
    return ftruncate(m_fd, static_cast<off_t>(size)) != 0 ? ErrorFromErrno(errno) : kOk;
}

Error File::Sync() {
    if (m_fd < 0)
        return kInvalidHandle;
    return fsync(m_fd) != 0 ? ErrorFromErrno(errno) : kOk;
}

// Dirty pages cannot be dropped, so they are written back first. A file system that takes no
// flush (read-only, or one without the operation) has nothing dirty to write.
Error File::DropCachedPages() {
    if (m_fd < 0)
        return kInvalidHandle;
    if (fdatasync(m_fd) != 0 && errno != EROFS && errno != EINVAL)
        return ErrorFromErrno(errno);
    // posix_fadvise returns its error number and does not set errno; length 0 reaches to the end
    // of the file.
    const int r = posix_fadvise(m_fd, 0, 0, POSIX_FADV_DONTNEED);
    return r == 0 ? kOk : ErrorFromErrno(r);
}

// A result of 0 can mean an empty file, a closed handle or a failed fstat.
uint64_t File::Size() const {
    struct stat st {};
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

// A file longer than maxBytes is cut there and still gives kOk. The last resize trims the text to
// what was read, so it is empty after a read error.
Error ReadFileToString(std::string_view path, std::string& out, size_t maxBytes) {
    out.clear();
    File file;
    if (const Error e = file.Open(path, File::kRead); e != kOk)
        return e;
    const uint64_t size = file.Size();
    out.resize(static_cast<size_t>(size < maxBytes ? size : maxBytes));
    size_t got = 0;
    const Error e = file.Read(out.data(), out.size(), &got);
    out.resize(got);
    return e;
}

int RemoveStaleTemporaries(std::string_view folder) {
    const std::string native = ToNativePath(folder);
    DIR* dir = native.empty() ? nullptr : opendir(native.c_str());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!detail::IsStaleTemporary(entry->d_name))
            continue;
        struct stat st {};
        const std::string path = native + "/" + entry->d_name;
        // lstat keeps a link from passing as its target, so only real regular files are removed
        // and counted.
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

// Writes a temporary file in the target's own folder and renames it over the target, so a reader
// sees the old content or the new, never a part. The order matters: the content is synced before
// the rename, or a power cut could leave the final name on missing data.
Error WriteFileAtomic(std::string_view path, std::string_view data) {
    const std::string native = ToNativePath(path);
    if (native.empty())
        return kPathNotFound;
    const size_t cut = native.rfind('/') + 1; // 0 without a folder
    const std::string temp =
        native.substr(0, cut) + detail::TemporaryName(std::string_view(native).substr(cut));
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return OpenError(temp, errno);
    struct stat st {};
    if (stat(native.c_str(), &st) == 0)
        fchmod(fd, st.st_mode & 07777); // keep the file's permissions
    close(fd);

    // Opened again as a File so that Write, with its fault check, does the writing here too.
    File file;
    Error e = file.Open(temp, File::kReadWrite); // temp is a host path; it has no drive letter
    if (e == kOk)
        e = file.Write(data.data(), data.size());
    if (e == kOk)
        e = file.Sync();
    file.Close();
    if (e == kOk && rename(temp.c_str(), native.c_str()) != 0)
        e = ErrorFromErrno(errno);
    // The target still has its old content after each of these failures, since the rename comes
    // last.
    if (e != kOk) {
        unlink(temp.c_str());
        return e;
    }
    SyncParent(native);
    return kOk;
}

} // namespace platform
