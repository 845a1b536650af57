/*
 * Opens a skin pack, reads its header, directory and names block into memory and answers lookups
 * from there without touching the file again. Open either enters override mode, in which no pack
 * file is open, or hands over to OpenFile. The two modes exclude each other, and the lookups test
 * for override mode first. Close undoes either mode and also cleans up after a pack that failed
 * halfway through its checks.
 */
#include "uikit/res/UIRES.h"

#include "images/BmpLayout.h"
#include "images/FileReading.h"

#include <cstring>
#include <new>

namespace {

constexpr char kMagic[8] = {'U', 'I', 'B', '_', '1', '.', '2', '\0'};
// Far above any skin (the program's has about sixty images); bounds the table a damaged count
// could otherwise make us allocate.
constexpr uint32_t kMaxEntries = 1u << 16;

// Byte-wise comparison of a zero-terminated name with a key, as unsigned bytes (strcmp order).
int CompareName(const char* name, std::string_view key) {
    // The end of the key counts as a zero byte, so "ab" sorts before "abc". The loop ends at the
    // name's own terminator at the latest, which is why each name needs one.
    for (size_t i = 0;; ++i) {
        const auto a = static_cast<unsigned char>(name[i]);
        const auto b = i < key.size() ? static_cast<unsigned char>(key[i]) : 0u;
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == 0) {
            return 0;
        }
    }
}

} // namespace

int UIRES::Open(std::string_view path) {
    // A second Open never disturbs the pack that is in use: its images may be held by handles.
    if (m_file.IsOpen()) {
        return 1;
    }
    const size_t dot = path.rfind('.');
    // "skins/main.uib" looks for "skins/main". A path such as ".uib" would leave an empty folder
    // name, which InOverrideMode takes as override mode being off.
    if (dot != std::string_view::npos && dot > 0) {
        std::string folder(path.substr(0, dot));
        if (platform::PathExists(folder)) {
            m_overrideFolder = std::move(folder);
            return 1;
        }
    }
    return OpenFile(path);
}

int UIRES::OpenFile(std::string_view path) {
    if (m_file.IsOpen()) {
        return 1;
    }
    m_overrideFolder.clear();
    if (m_file.Open(path, platform::File::kRead) != platform::kOk) {
        return 0;
    }
    m_loadedCount = 0;
    if (!ReadHeaderAndDirectory()) {
        Close();
        return 0;
    }
    return 1;
}

bool UIRES::ReadHeaderAndDirectory() {
    m_fileSize = m_file.Size();
    uint8_t header[kHeaderSize];
    if (!ReadExactly(m_file, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
        return false;
    }
    m_headerA = ReadLe32(header + 8);
    m_headerB = ReadLe32(header + 12);
    const uint32_t count = ReadLe32(header + 16);
    m_namesOffset = ReadLe32(header + 20);
    m_namesSize = ReadLe32(header + 24);
    const size_t recordSize = m_namesSize != 0 ? kRecordSizeNamed : kRecordSizeUnnamed;
    // The header has just been read, so the subtraction cannot go below zero. In a file of 100
    // bytes 72 remain: four named records (64 bytes) fit, five (80) are refused.
    if (count > kMaxEntries || uint64_t{count} * recordSize > m_fileSize - kHeaderSize) {
        return false;
    }
    // The size is tested first to keep the subtraction from wrapping; adding the two 32-bit fields
    // instead could overflow and let a bad offset pass.
    if (m_namesSize != 0 && (m_namesSize > m_fileSize || m_namesOffset > m_fileSize - m_namesSize)) {
        return false;
    }
    try {
        m_entries.resize(count);
        m_names.assign(size_t{m_namesSize} + 1, '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadDirectory(recordSize)) {
        return false;
    }
    if (m_namesSize == 0) {
        return true;
    }
    return m_file.Seek(m_namesOffset) == platform::kOk && ReadExactly(m_file, m_names.data(), m_namesSize);
}

bool UIRES::ReadDirectory(size_t recordSize) {
    std::vector<uint8_t> directory;
    try {
        directory.resize(m_entries.size() * recordSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Reads on from byte 28, where the header ended, so nothing may move the file position between
    // the two reads.
    if (!ReadExactly(m_file, directory.data(), directory.size())) {
        return false;
    }
    const uint8_t* record = directory.data();
    for (UIRES_ENTRY& entry : m_entries) {
        const uint8_t* fields = record;
        if (recordSize == kRecordSizeNamed) {
            entry.nameOffset = ReadLe32(record);
            // Every name must start inside the names block; the extra zero byte behind the block
            // ends the last one even when the file forgot its terminator.
            if (entry.nameOffset >= m_namesSize) {
                return false;
            }
            // Past the name offset both record forms are alike: type at 0, data offset at 4, data
            // size at 8.
            fields += 4;
        }
        entry.type = static_cast<int16_t>(ReadLe16(fields));
        entry.dataOffset = ReadLe32(fields + 4);
        entry.dataSize = ReadLe32(fields + 8);
        record += recordSize;
    }
    return true;
}

void UIRES::Close() {
    if (m_file.IsOpen()) {
        for (UIRES_ENTRY& entry : m_entries) {
            if (!InUse(entry)) {
                continue;
            }
            // Slots and count are cleared before any owner is called, so a ReleaseImage call made
            // from ForgetPackImage finds a count of 0 and changes nothing. An owner recorded in
            // two slots is told twice.
            UIRES_OWNER* owners[UIRES_OWNER_SLOTS];
            std::memcpy(owners, entry.owners, sizeof owners);
            std::memset(entry.owners, 0, sizeof entry.owners);
            entry.useCount = 0;
            for (UIRES_OWNER* owner : owners) {
                if (owner != nullptr) {
                    owner->ForgetPackImage();
                }
            }
            // The pixels go only after the recorded owners have dropped their copies of the
            // record.
            entry.image.Clear();
        }
        m_file.Close();
    }
    m_entries = {};
    m_names = {};
    m_namesOffset = m_namesSize = 0;
    m_headerA = m_headerB = 0;
    m_fileSize = 0;
    m_loadedCount = 0;
    m_overrideFolder.clear();
    m_overrideName.clear();
    m_staging.Clear();
}

int UIRES::FindByName(std::string_view name) {
    if (InOverrideMode()) {
        // Any name is accepted here, even one without a file; LoadOverride finds that out. The
        // next lookup replaces the name, so each load must directly follow its own FindByName.
        m_overrideName.assign(name);
        return kOverrideIndex;
    }
    if (m_namesSize == 0 || m_entries.empty()) {
        return -1;
    }
    // Relies on the directory being sorted in CompareName's order, which opening does not check.
    // With five entries the first probe is 2, then 0 or 3.
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) >> 1;
        const int order = CompareName(m_names.data() + m_entries[static_cast<size_t>(mid)].nameOffset, name);
        if (order == 0) {
            return mid;
        }
        if (order < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

const UIRES_ENTRY* UIRES::Entry(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return &m_entries[static_cast<size_t>(index)];
}

int UIRES::TypeOf(int index) const {
    const UIRES_ENTRY* entry = Entry(index);
    return entry != nullptr ? entry->type : -1;
}

uint32_t UIRES::SizeOf(int index) const {
    const UIRES_ENTRY* entry = Entry(index);
    return entry != nullptr ? entry->dataSize : 0;
}

const char* UIRES::NameOf(int index) const {
    const UIRES_ENTRY* entry = Entry(index);
    if (entry == nullptr || m_namesSize == 0) {
        return nullptr;
    }
    // Points into m_names, so the text is valid only until Close.
    return m_names.data() + entry->nameOffset;
}

// Opening accepts entries whose data lies outside the file; they are refused here, one by one,
// when used. In a file of 1000 bytes, 100 bytes at offset 900 pass and 101 do not.
bool UIRES::EntryDataPresent(const UIRES_ENTRY& entry) const {
    return entry.dataOffset <= m_fileSize && entry.dataSize <= m_fileSize - entry.dataOffset;
}

bool UIRES::InUse(const UIRES_ENTRY& entry) const {
    // With m_keep set, a decoded image without users still counts, so LoadImage reuses it and
    // Close clears it.
    return entry.useCount != 0 || (m_keep && entry.image.pixels != nullptr);
}
