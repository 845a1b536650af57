/*
 * Builds the list of an update's files, with size, time and checksum, and brings requested paths
 * into the form of its keys. List walks a tree on the first request for it and returns the kept
 * result afterwards, so later changes on disk do not show. NormaliseListPath has to yield the same
 * "/a/b" shape that List uses as key, or lookups miss.
 */
#include "tools/update-server/FileListCache.h"

#include <zlib.h>

#include <chrono>
#include <fstream>
#include <vector>

namespace updateserver {
namespace fs = std::filesystem;

uint32_t FileCrc32(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    // zlib's start value. A file that cannot be opened skips the loop and gets the same CRC as an
    // empty one.
    uLong crc = crc32(0L, Z_NULL, 0);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        std::streamsize got = in.gcount();
        if (got <= 0)
            break;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    return static_cast<uint32_t>(crc);
}

std::string NormaliseListPath(const std::string& path) {
    std::string out;
    std::string part;
    auto flush = [&]() -> bool {
        // Empty parts are skipped, so doubled and trailing separators vanish: "a\\b//c/" becomes
        // "/a/b/c".
        if (part.empty())
            return true;
        if (part == "." || part == "..")
            return false;
        out += "/" + part;
        part.clear();
        return true;
    };
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!flush())
                return {};
        } else {
            part += c;
        }
    }
    if (!flush())
        return {};
    return out;
}

const FileList& FileListCache::List(const fs::path& tree) {
    // Held while the tree is read, so parallel first requests compute the list once and nobody
    // sees it half filled. The reference stays valid after unlocking because map entries do not
    // move and a stored list is not changed again.
    std::lock_guard lock(m_mutex);
    auto found = m_lists.find(tree);
    if (found != m_lists.end())
        return found->second;
    FileList& list = m_lists[tree];
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(tree, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        ListedFile f;
        f.file = it->path();
        f.size = it->file_size(ec);
        auto time = fs::last_write_time(it->path(), ec);
        auto sys = std::chrono::file_clock::to_sys(time);
        f.modified = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
        f.crc = FileCrc32(it->path());
        std::string rel = fs::relative(it->path(), tree, ec).generic_string();
        list["/" + rel] = f;
    }
    return list;
}

} // namespace updateserver
