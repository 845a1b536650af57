#pragma once
// The file lists of the updates: every regular file of updates/ID/KIND with its list path
// ("/a/b"), size, modification time and CRC-32. Computed once per list on first use and kept.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace updateserver {

struct ListedFile {
    std::filesystem::path file;
    uint64_t size = 0;
    int64_t modified = 0; // seconds since 1970
    uint32_t crc = 0;
};

// Sorted by list path.
using FileList = std::map<std::string, ListedFile>;

class FileListCache {
  public:
    const FileList& List(const std::filesystem::path& tree);

  private:
    std::mutex m_mutex;
    std::map<std::filesystem::path, FileList> m_lists;
};

// A requested path ("/a/b" or "\\a\\b") in the list's form, or empty when it has "." or ".."
// components or is empty.
std::string NormaliseListPath(const std::string& path);

uint32_t FileCrc32(const std::filesystem::path& file);

} // namespace updateserver
