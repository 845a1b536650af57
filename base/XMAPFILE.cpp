/*
 * Gives a mapped file the calls of a stream. Open maps the file and fixes its size; Read, Write
 * and Seek then work at m_offset, which stays between 0 and m_size. FileSize and ClearFile open
 * the path they are given and leave the current mapping and offset alone. m_error keeps the last
 * message, and a later success does not clear it.
 */
#include "base/XMAPFILE.h"

#include <algorithm>
#include <cstring>

int XMAPFILE::Open(const char* path, const char* mode) {
    if (m_open) {
        m_error = "already open!";
        return 0;
    }
    // Only exactly "r" or "R" opens read-only; "rb", "r+" and a null mode all ask for a writable
    // mapping.
    bool writable = !(mode && (mode[0] == 'r' || mode[0] == 'R') && mode[1] == 0);
    if (m_map.Open(path ? path : "", writable) != platform::kOk) {
        m_error = "m_hMap";
        return 0;
    }
    m_size = m_map.FileSize();
    // Missing data is an error only when the file has bytes. An empty file opens, but Read and
    // Write then return −1 for it.
    if (m_size > 0 && !m_map.Data()) {
        m_map.Close();
        m_error = "m_pBegin";
        return 0;
    }
    m_open = true;
    m_offset = 0;
    m_path = path ? std::string(path).substr(0, 511) : std::string();
    return 1;
}

void XMAPFILE::Close() {
    m_map.Close();
    m_open = false;
    m_size = 0;
    m_offset = 0;
}

long long XMAPFILE::Read(void* buffer, size_t size, size_t count, const long long* offset) {
    if (!m_open || m_size == 0)
        return -1;
    if (offset) {
        // An offset equal to the size is allowed and reads 0 bytes. Larger ones are refused, which
        // keeps the subtraction below from wrapping.
        if (*offset < 0 || static_cast<uint64_t>(*offset) > m_size)
            return -1;
        m_offset = static_cast<uint64_t>(*offset);
    }
    uint64_t wanted = static_cast<uint64_t>(size) * count;
    // Shortens a read at the end of the file: at offset 90 of 100, 5 records of 4 bytes yield 10.
    // The result counts bytes, not records.
    uint64_t n = std::min<uint64_t>(wanted, m_size - m_offset);
    memcpy(buffer, m_map.Data() + m_offset, n);
    m_offset += n;
    return static_cast<long long>(n);
}

long long XMAPFILE::Write(const void* data, size_t size, size_t count, const long long* offset) {
    if (!m_open || m_size == 0)
        return -1;
    uint64_t at = m_offset;
    if (offset) {
        if (*offset < 0)
            return -1;
        at = static_cast<uint64_t>(*offset);
    }
    uint64_t n = static_cast<uint64_t>(size) * count;
    // Unlike Read, a write that does not fit is refused whole, and m_offset stays where it was.
    // Comparing with the room left avoids at + n, which could wrap around.
    if (at > m_size || n > m_size - at) {
        m_error = "overflow write";
        return -1;
    }
    memcpy(m_map.Data() + at, data, n);
    m_offset = at + n;
    return static_cast<long long>(n);
}

long long XMAPFILE::Seek(long long offset, int origin) {
    if (!m_open)
        return -1;
    long long size = static_cast<long long>(m_size);
    long long current = static_cast<long long>(m_offset);
    long long target = 0;
    // Origins 0, 1 and 2 count from the start, the current offset and the end. Each error return
    // uses the comma operator to set the message and then yield the code; −4 and −6 each occur in
    // two places, so the code alone does not name the cause.
    switch (origin) {
    case 0:
        if (offset < 0)
            return m_error = "error offset value!", -5;
        if (offset > size)
            return m_error = "offset underflow!", -6;
        target = offset;
        break;
    case 1:
        if (current + offset > size)
            return m_error = "Offset overflow!", -2;
        if (current + offset < 0)
            return m_error = "offset underflow!", -4;
        target = current + offset;
        break;
    case 2:
        // From the end only zero or negative offsets are valid: size 100 and offset −10 give 90.
        if (offset > 0)
            return m_error = "error offset value!", -3;
        if (size + offset < 0)
            return m_error = "offset underflow!", -4;
        target = size + offset;
        break;
    default:
        return m_error = "error SEEK_POS !", -6;
    }
    m_offset = static_cast<uint64_t>(target);
    return target;
}

long long XMAPFILE::FileSize(const char* path) {
    platform::File file;
    if (file.Open(path ? path : "", platform::File::kRead) != platform::kOk) {
        m_error = std::string(path ? path : "") + " getFileSize(...) fail!";
        // An empty file gives 0 as well; only the failed open sets m_error.
        return 0;
    }
    return static_cast<long long>(file.Size());
}

int XMAPFILE::ClearFile(const char* path, long long length) {
    platform::MappedFile map;
    if (map.Open(path ? path : "", true) != platform::kOk) {
        m_error = std::string(path ? path : "") + "  clear file fail!";
        return 0;
    }
    if (map.FileSize() > 0 && !map.Data()) {
        m_error = "pBegin";
        return 0;
    }
    // Zero, a negative length or one beyond the file means the whole file: of 100 bytes, 0, −1 and
    // 500 each clear 100, while 40 clears the first 40. Testing the sign first keeps a negative
    // length from being cast to a huge one.
    uint64_t n = (length <= 0 || static_cast<uint64_t>(length) > map.FileSize())
                     ? map.FileSize()
                     : static_cast<uint64_t>(length);
    memset(map.Data(), 0, n);
    return 1;
}
