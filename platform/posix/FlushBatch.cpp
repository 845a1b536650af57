// Deferred flushes of copied files. Each copy has already started its write-back when it joins the
// batch. Flush() then puts the whole batch on the device at once: one syncfs writes and commits
// every file of the file system, and one fsync after it empties the device's cache (a file system
// without a journal does not ask for that itself). A flush per file would cost the device a cache
// flush per file, which is most of the time a run of small files takes. syncfs reports a
// write-back error of any file since the batch's first file was opened; only then is every file
// flushed on its own descriptor, so that the error still lands on exactly the file it belongs to.
#include "FileFlush.h"
#include "platform/Files.h"

#include <cerrno>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

std::mutex g_flushFaultMutex;
Error g_flushFault = kOk;
uint32_t g_flushFaultSkip = 0;

// The injected fault for this flush, if it is the one the seam waits for.
Error TakeFlushFault() {
    std::lock_guard<std::mutex> lock(g_flushFaultMutex);
    if (g_flushFault == kOk)
        return kOk;
    if (g_flushFaultSkip > 0) {
        --g_flushFaultSkip;
        return kOk;
    }
    return std::exchange(g_flushFault, kOk);
}

} // namespace

namespace detail {

Error FlushDescriptor(int fd) {
    if (fsync(fd) != 0)
        return ErrorFromErrno(errno);
    return TakeFlushFault();
}

} // namespace detail

void InjectFlushFault(Error error, uint32_t skip) {
    std::lock_guard<std::mutex> lock(g_flushFaultMutex);
    g_flushFault = error;
    g_flushFaultSkip = skip;
}

FlushBatch::~FlushBatch() {
    CloseAll();
}

FlushBatch::FlushBatch(FlushBatch&& other) noexcept
    : m_files(std::move(other.m_files)), m_bytes(std::exchange(other.m_bytes, 0)) {
    other.m_files.clear();
}

FlushBatch& FlushBatch::operator=(FlushBatch&& other) noexcept {
    if (this != &other) {
        CloseAll();
        m_files = std::move(other.m_files);
        other.m_files.clear();
        m_bytes = std::exchange(other.m_bytes, 0);
    }
    return *this;
}

// A copy made under a temporary name takes its final name only once it is on the device; one that
// is not leaves nothing behind.
Error FlushBatch::Settle(const Pending& file, Error flushed) {
    if (file.renameTo.empty()) {
        if (flushed != kOk)
            unlink(file.nativePath.c_str());
        return flushed;
    }
    if (flushed == kOk &&
        renameat(file.folderFd, file.nativePath.c_str(), file.folderFd, file.renameTo.c_str()) != 0)
        flushed = ErrorFromErrno(errno);
    if (flushed != kOk)
        unlinkat(file.folderFd, file.nativePath.c_str(), 0);
    close(file.folderFd);
    return flushed;
}

void FlushBatch::CloseAll() {
    for (const Pending& file : m_files) {
        close(file.fd);
        if (!file.renameTo.empty())
            Settle(file, kCancelled);
    }
    m_files.clear();
    m_bytes = 0;
}

bool FlushBatch::SyncTogether() const {
    if (m_files.size() < 2)
        return false;
    const int first = m_files.front().fd;
    return syncfs(first) == 0 && fsync(first) == 0;
}

std::vector<Error> FlushBatch::Flush() {
    std::vector<Error> results;
    results.reserve(m_files.size());
    const bool synced = SyncTogether();
    for (const Pending& file : m_files) {
        Error e = synced ? TakeFlushFault() : detail::FlushDescriptor(file.fd);
        if (close(file.fd) != 0 && e == kOk && errno != EINTR)
            e = ErrorFromErrno(errno);
        results.push_back(Settle(file, e));
    }
    m_files.clear();
    m_bytes = 0;
    return results;
}

} // namespace platform
