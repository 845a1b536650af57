// Copying a file in blocks with a progress callback: the kernel copies (copy_file_range) where it
// can; a plain read/write loop takes over where it cannot (and while a write fault is armed). The
// copy is flushed before it counts, either at once or later by a FlushBatch.
#include "platform/Files.h"

#include "FileFlush.h"
#include "TemporaryName.h"
#include "WriteFault.h"
#include "platform/Folder.h"
#include "platform/Paths.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr size_t kBlock = 1u << 20; // one callback per MiB keeps the progress bar moving
// The device writes a copy while it is made: each block's write-back starts once it is copied,
// and the copy waits for the block this far behind, so that the final flush finds at most this
// much left and the pages waiting for the device stay few. A copy to page cache first and a flush
// after it take the sum of both times; this takes the longer of the two.
constexpr uint64_t kWritebackWindow = 8u << 20;

class FdGuard {
  public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset(int fd) {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = fd;
    }

  private:
    int m_fd;
};

// Copies one block; returns the bytes copied (0 at the end) or sets *error.
size_t CopyBlock(int in, int out, std::vector<uint8_t>& buffer, bool& kernelCopy, Error* error) {
    if (kernelCopy && !detail::WriteFaultArmed()) {
        const ssize_t n = copy_file_range(in, nullptr, out, nullptr, kBlock, 0);
        if (n >= 0)
            return static_cast<size_t>(n);
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF) {
            *error = ErrorFromErrno(errno);
            return 0;
        }
        kernelCopy = false; // not on these file systems: fall back for the rest
    }
    if (buffer.empty())
        buffer.resize(kBlock);
    ssize_t n;
    do {
        n = read(in, buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        *error = kReadFault;
        return 0;
    }
    Error fault = kOk;
    const size_t allowed = detail::WriteFaultAllowance(static_cast<size_t>(n), &fault);
    for (size_t done = 0; done < allowed;) {
        const ssize_t w = write(out, buffer.data() + done, allowed - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            *error = w < 0 ? ErrorFromErrno(errno) : kDiskFull;
            return 0;
        }
        done += static_cast<size_t>(w);
    }
    if (fault != kOk)
        *error = fault;
    return static_cast<size_t>(n);
}

// Starts the write-back of the bytes just copied and waits for those a window behind. Errors show
// at the flush, which every copy ends with.
void WriteBehind(int out, uint64_t from, uint64_t to) {
    sync_file_range(out, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
    if (to > kWritebackWindow) {
        const uint64_t behind = to - kWritebackWindow;
        const uint64_t start = behind > (to - from) ? behind - (to - from) : 0;
        sync_file_range(out, static_cast<off_t>(start), static_cast<off_t>(behind - start),
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
}

Error CopyContent(int in, int out, uint64_t total, const CopyProgress& progress) {
    std::vector<uint8_t> buffer;
    bool kernelCopy = true;
    bool quiet = !progress;
    uint64_t copied = 0;
    for (;;) {
        Error error = kOk;
        const size_t n = CopyBlock(in, out, buffer, kernelCopy, &error);
        if (error != kOk)
            return error;
        if (n == 0)
            break;
        WriteBehind(out, copied, copied + n);
        copied += n;
        if (quiet)
            continue;
        const CopyReply reply = progress(total, copied);
        if (reply == CopyReply::Stop)
            return kCancelled;
        if (reply == CopyReply::Quiet)
            quiet = true;
    }
    return kOk;
}

enum class Flush { Now, Deferred };

// The source, opened without blocking (a FIFO or device would hang a plain open or read) and
// only when it is a regular file.
Error OpenSource(std::string_view from, FdGuard& in, struct stat& sst) {
    const std::string src = ToNativePath(from);
    in.Reset(open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.Get() < 0)
        return errno == ENOENT ? kFileNotFound : ErrorFromErrno(errno);
    if (fstat(in.Get(), &sst) != 0)
        return ErrorFromErrno(errno);
    if (S_ISDIR(sst.st_mode))
        return kAccessDenied;
    if (!S_ISREG(sst.st_mode))
        return kNotARegularFile;
    fcntl(in.Get(), F_SETFL, fcntl(in.Get(), F_GETFL) & ~O_NONBLOCK);
    return kOk;
}

// Copies `from` onto `dst` (a host path, or a name in the folder `dirFd`), content, write time and
// mode; the target stays open in `out`. Flush::Now flushes it before it returns; Flush::Deferred
// only starts its write-back.
Error CopyInto(std::string_view from, int dirFd, const std::string& dst, const CopyProgress& progress,
               bool failIfExists, Flush flush, FdGuard& out) {
    FdGuard in(-1);
    struct stat sst {};
    if (const Error e = OpenSource(from, in, sst); e != kOk)
        return e;

    struct stat dstSt {};
    if (fstatat(dirFd, dst.c_str(), &dstSt, 0) == 0) {
        if (failIfExists)
            return kFileExists;
        // Truncating the source through its own name would destroy it.
        if (dstSt.st_dev == sst.st_dev && dstSt.st_ino == sst.st_ino)
            return kSharingViolation;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL | O_NOFOLLOW : O_TRUNC);
    out.Reset(openat(dirFd, dst.c_str(), flags, (sst.st_mode & 0777) | S_IWUSR));
    if (out.Get() < 0)
        return errno == EEXIST ? kFileExists : (errno == ENOENT ? kPathNotFound : ErrorFromErrno(errno));

    Error e = CopyContent(in.Get(), out.Get(), static_cast<uint64_t>(sst.st_size), progress);
    if (e == kOk && flush == Flush::Now)
        e = detail::FlushDescriptor(out.Get());
    else if (e == kOk)
        sync_file_range(out.Get(), 0, 0,
                        SYNC_FILE_RANGE_WRITE); // only a head start: errors show at the flush
    if (e != kOk) {
        unlinkat(dirFd, dst.c_str(), 0); // never leave a partial copy that looks complete
        return e;
    }
    const timespec times[2] = {sst.st_atim, sst.st_mtim};
    futimens(out.Get(), times); // the copy keeps the source's write time
    if ((sst.st_mode & S_IWUSR) == 0)
        fchmod(out.Get(), sst.st_mode & 0777);
    return kOk;
}

} // namespace

Error CopyFileWithProgress(std::string_view from, std::string_view to, const CopyProgress& progress,
                           bool failIfExists) {
    FdGuard out(-1);
    return CopyInto(from, AT_FDCWD, ToNativePath(to), progress, failIfExists, Flush::Now, out);
}

Error CopyFileWithProgress(std::string_view from, std::string_view to, const CopyProgress& progress,
                           FlushBatch& batch) {
    std::string dst = ToNativePath(to);
    FdGuard out(-1);
    const Error e = CopyInto(from, AT_FDCWD, dst, progress, false, Flush::Deferred, out);
    if (e != kOk)
        return e;
    struct stat st {};
    batch.m_bytes += fstat(out.Get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    batch.m_files.push_back({out.Release(), std::move(dst), -1, {}});
    return kOk;
}

// The copy goes to a temporary name beside the target and takes the target's name only once it is
// on the device: a file with the final name is always whole, whatever stops the copy. The rename
// replaces a file or link of that name (a link is never written through).
Error CopyFileInto(std::string_view from, const Folder& folder, std::string_view name,
                   const CopyProgress& progress, FlushBatch* batch, uint64_t* copied) {
    if (copied)
        *copied = 0;
    if (folder.m_fd < 0)
        return kInvalidHandle;
    const std::string finalName(name);
    const std::string temp = detail::TemporaryName(finalName);
    FdGuard out(-1);
    Error e = CopyInto(from, folder.m_fd, temp, progress, true, batch ? Flush::Deferred : Flush::Now, out);
    if (e != kOk)
        return e;
    struct stat st {};
    const uint64_t size = fstat(out.Get(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    if (copied)
        *copied = size;
    if (batch) {
        batch->m_bytes += size;
        batch->m_files.push_back({out.Release(), temp, fcntl(folder.m_fd, F_DUPFD_CLOEXEC, 0), finalName});
        return kOk;
    }
    if (renameat(folder.m_fd, temp.c_str(), folder.m_fd, finalName.c_str()) != 0) {
        e = ErrorFromErrno(errno);
        unlinkat(folder.m_fd, temp.c_str(), 0);
    }
    return e;
}

} // namespace platform
