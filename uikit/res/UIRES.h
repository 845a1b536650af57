#pragma once
// UIRES: the reader of a skin resource pack (".uib"): a flat archive of BMP, PNG and JPEG images
// with a directory sorted by name. Images are decoded on first use and shared between their users
// by a use count; the pack owns each decoded record, its users hold copies (see XIMG.h).
//
// File layout (little-endian, unsigned 32-bit unless said otherwise):
//   0  "UIB_1.2\0"          8 bytes, compared as a zero-terminated text
//   8  header word A        kept, never interpreted
//   12 header word B        kept, never interpreted
//   16 entry count
//   20 names offset         absolute offset of the names block
//   24 names size           0: the pack has no names (entries usable by number only)
//   28 directory            count records of 16 bytes (with names: name offset, type int16,
//                           2 unused, data offset, data size) or 12 bytes (without names: type
//                           int16, 2 unused, data offset, data size)
// Names are zero-terminated, sorted ascending by unsigned byte-wise comparison, looked up by
// binary search (case-sensitive). Image number N ≥ 1 is directory entry N − 1; 0 is "no image".
//
// Loose-file override: opening "...\\name.uib" while something named "...\\name" exists beside
// it serves images from that folder instead ("<folder>\\<image name>.png", else ".bmp"), for
// editing a skin without rebuilding the pack.
//
// UI thread only: every read shares one file handle (seek, then read); nothing is locked.
#include "images/XIMG.h"
#include "platform/Files.h"
#include "uikit/res/UIRES_OWNER.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum UIRES_TYPE : int16_t {
    UIRES_BMP = 0,  // a complete Windows BMP file
    UIRES_PNG = 1,  // a complete PNG file
    UIRES_RAW = 2,  // raw bytes, only for ReadRaw
    UIRES_JPEG = 3, // a complete JPEG (JFIF) file
};

constexpr int UIRES_OWNER_SLOTS = 10;

struct UIRES_ENTRY {
    uint32_t nameOffset = 0;
    int16_t type = 0;
    uint16_t useCount = 0;
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    XIMG image;                                  // the decoded image while loaded
    UIRES_OWNER* owners[UIRES_OWNER_SLOTS] = {}; // users told to forget at Close
};

class UIRES {
  public:
    static constexpr int32_t kOverrideIndex = 2147483647; // FindByName's answer in override mode
    static constexpr size_t kHeaderSize = 28;
    static constexpr size_t kRecordSizeNamed = 16;
    static constexpr size_t kRecordSizeUnnamed = 12;

    UIRES() = default;
    ~UIRES() { Close(); }
    UIRES(const UIRES&) = delete;
    UIRES& operator=(const UIRES&) = delete;

    // 1 on success (pack opened, override mode entered, or a pack already open: then nothing
    // changes), 0 on failure (the reader is left closed).
    int Open(std::string_view path);
    // Opens the pack file itself, never the override folder (for tools that inspect packs).
    int OpenFile(std::string_view path);
    // Every user of a still-used image is told to forget it, then everything is released.
    void Close();

    // Entry index, −1 when absent / no names / closed; kOverrideIndex in override mode.
    int FindByName(std::string_view name);
    int TypeOf(int index) const;      // −1 when closed or out of range
    uint32_t SizeOf(int index) const; // 0 when closed or out of range

    // The entry's decoded record to copy, or null. owner is recorded in a free owner slot (an
    // eleventh simultaneous user is served but not recorded). In override mode the index is
    // ignored and the name of the last FindByName is loaded into a staging record.
    const XIMG* LoadImage(int index, UIRES_OWNER* owner, int flags);
    void ReleaseImage(int index, UIRES_OWNER* owner);

    // The entry's bytes (PNG and raw entries as stored; BMP entries as a packed DIB without the
    // 14-byte file header), or null; *sizeOut is the entry's data size (0 on failure).
    std::unique_ptr<uint8_t[]> ReadRaw(std::string_view name, uint32_t* sizeOut);

    // State, for the tools, the application's hooks and tests.
    bool IsOpen() const { return m_file.IsOpen(); }
    bool InOverrideMode() const { return !m_overrideFolder.empty(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    bool HasNames() const { return m_namesSize != 0; }
    const UIRES_ENTRY* Entry(int index) const;
    const char* NameOf(int index) const; // null without names or out of range
    int LoadedCount() const { return m_loadedCount; }
    uint32_t HeaderWordA() const { return m_headerA; }
    uint32_t HeaderWordB() const { return m_headerB; }
    void SetKeepDecoded(bool keep) { m_keep = keep; }

  private:
    bool ReadHeaderAndDirectory();
    bool ReadDirectory(size_t recordSize);
    bool EntryDataPresent(const UIRES_ENTRY& entry) const;
    bool DecodeEntry(UIRES_ENTRY& entry);
    bool ReadEntryBytes(const UIRES_ENTRY& entry, std::unique_ptr<uint8_t[]>* out);
    const XIMG* LoadOverride();
    static void RecordOwner(UIRES_ENTRY& entry, UIRES_OWNER* owner);
    bool InUse(const UIRES_ENTRY& entry) const;

    uint32_t m_headerA = 0;
    uint32_t m_headerB = 0;
    std::vector<UIRES_ENTRY> m_entries;
    std::vector<char> m_names; // the names block plus one zero byte
    uint32_t m_namesOffset = 0;
    uint32_t m_namesSize = 0;
    platform::File m_file;
    uint64_t m_fileSize = 0;
    int m_loadedCount = 0;
    bool m_keep = false;
    std::string m_overrideFolder;
    std::string m_overrideName;
    XIMG m_staging;
};
