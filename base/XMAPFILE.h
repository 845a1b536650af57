#pragma once
// A whole file mapped into memory, read and written at a current offset. The file never grows.
#include "platform/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>

class XMAPFILE {
  public:
    int Open(const char* path, const char* mode); // 1, or 0 with the error message set
    void Close();
    long long Read(void* buffer, size_t size, size_t count, const long long* offset = nullptr);
    long long Write(const void* data, size_t size, size_t count, const long long* offset = nullptr);
    long long Seek(long long offset, int origin);
    const std::string& Error() const { return m_error; }
    bool IsOpen() const { return m_map.Data() != nullptr || m_open; }
    long long Size() const { return static_cast<long long>(m_size); }

    long long FileSize(const char* path);
    int ClearFile(const char* path, long long length);

  private:
    platform::MappedFile m_map;
    bool m_open = false;
    uint64_t m_size = 0;
    uint64_t m_offset = 0;
    std::string m_error;
    std::string m_path;
};
