// Memory mappings of whole files.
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
    // Releases this object's own mapping and descriptor first; overwriting the fields would leak
    // them.
    Close();
    m_fd = other.m_fd;
    m_data = other.m_data;
    m_length = other.m_length;
    m_fileSize = other.m_fileSize;
    // The source is emptied so that its destructor does not unmap or close what now belongs here.
    other.m_fd = -1;
    other.m_data = nullptr;
    other.m_length = 0;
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
    // Opening a folder for reading succeeds, so folders have to be refused here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return kAccessDenied;
    }
    // From here on the object owns the descriptor, and Close() cleans up after a failure.
    m_fd = fd;
    m_fileSize = static_cast<uint64_t>(st.st_size);
    // mmap rejects a length of 0. The object stays open with null data and size 0.
    if (m_fileSize == 0)
        return kOk; // an empty file maps to nothing
    const int prot = writable ? (PROT_READ | PROT_WRITE) : PROT_READ;
    // MAP_SHARED carries writes through the mapping to the file itself.
    void* p = mmap(nullptr, static_cast<size_t>(m_fileSize), prot, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        // Saved first, because the calls inside Close() may change errno.
        const int err = errno;
        Close();
        return err == ENOMEM ? kNotSupported : ErrorFromErrno(err);
    }
    m_data = static_cast<uint8_t*>(p);
    m_length = static_cast<size_t>(m_fileSize);
    return kOk;
}

// May be called repeatedly: the fields return to their empty values, so a second call does
// nothing.
void MappedFile::Close() {
    if (m_data)
        munmap(m_data, m_length);
    m_data = nullptr;
    m_length = 0;
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    m_fileSize = 0;
}

} // namespace platform
