#pragma once
// One file of a server file list, kept by value in the store's XSTRLIST.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace download {

constexpr int kKindFirmware = 0;
constexpr int kKindMap = 1;
constexpr size_t kPathField = 260; // 259 characters and the terminator

struct FileEntry {
    char path[kPathField];      // as received; sent in the download request
    char localPath[kPathField]; // the same text; the place below the vehicle folder
    uint64_t modifiedTime;      // 100-ns units since 1601-01-01 UTC
    uint64_t size;
    uint64_t localSize; // filled by the batch
    uint32_t verified;  // set by the batch's first pass
    uint32_t needsDownload;
    uint32_t crc;      // 0: none listed
    uint32_t localCrc; // filled by the batch
    int32_t kind;      // kKindMap or kKindFirmware
    // The list named this file with a path or size that cannot be stored safely: it is never
    // requested nor touched on disk, and fails in the batch (so the update never counts as whole).
    // path then holds the listed text, cut, for the reports; size is 0.
    uint32_t refused;
};
static_assert(std::is_trivially_copyable_v<FileEntry>);

} // namespace download
