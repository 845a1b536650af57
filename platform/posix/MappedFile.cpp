// Memory mappings of whole files or of a window of them.
#include "platform/Files.h"

#include "platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

MappedFile::~MappedFile() {
    Close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept {
    *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this == &other)
        return *this;
    Close();
    m_fd = other.m_fd;
    m_writable = other.m_writable;
    m_data = other.m_data;
    m_base = other.m_base;
    m_length = other.m_length;
    m_mapLength = other.m_mapLength;
    m_fileSize = other.m_fileSize;
    other.m_fd = -1;
    other.m_data = other.m_base = nullptr;
    other.m_length = other.m_mapLength = 0;
    other.m_fileSize = 0;
    return *this;
}

Error MappedFile::Open(std::string_view path, bool writable) {
    Close();
    const std::string native = ToNativePath(path);
    const int fd = open(native.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? kFileNotFound : ErrorFromErrno(errno);
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return kAccessDenied;
    }
    m_fd = fd;
    m_writable = writable;
    m_fileSize = static_cast<uint64_t>(st.st_size);
    const Error e = MapRange(0, 0, false);
    if (e != kOk)
        Close();
    return e;
}

// Read-only windows are read front to back (CRC checks): their pages are faulted in with one
// call instead of one fault per page. The whole-file mapping of Open is left lazy.
Error MappedFile::MapWindow(uint64_t offset, size_t length) { return MapRange(offset, length, !m_writable); }

Error MappedFile::MapRange(uint64_t offset, size_t length, bool populate) {
    if (m_fd < 0)
        return kInvalidHandle;
    Unmap();
    if (offset > m_fileSize)
        return kInvalidParameter;
    const uint64_t available = m_fileSize - offset;
    if (length == 0)
        length = static_cast<size_t>(available);
    if (length > available)
        return kInvalidParameter;
    if (length == 0)
        return kOk; // an empty file or window maps to nothing
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t aligned = offset - offset % page;
    const size_t mapLength = static_cast<size_t>(offset - aligned) + length;
    const int prot = m_writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    const int flags = populate ? (MAP_SHARED | MAP_POPULATE) : MAP_SHARED;
    void* p = mmap(nullptr, mapLength, prot, flags, m_fd, static_cast<off_t>(aligned));
    if (p == MAP_FAILED)
        return errno == ENOMEM ? kNotSupported : ErrorFromErrno(errno);
    m_base = static_cast<uint8_t*>(p);
    m_mapLength = mapLength;
    m_data = m_base + (offset - aligned);
    m_length = length;
    return kOk;
}

void MappedFile::Unmap() {
    if (m_base)
        munmap(m_base, m_mapLength);
    m_base = m_data = nullptr;
    m_length = m_mapLength = 0;
}

void MappedFile::Close() {
    Unmap();
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
}

} // namespace platform
