// UIRES: loading, sharing and releasing decoded images, and raw reads.
#include "uikit/res/UIRES.h"

#include "images/BmpDecoder.h"
#include "images/BmpLayout.h"
#include "images/FileReading.h"
#include "images/JpegDecoder.h"
#include "images/PngDecoder.h"

#include <cstring>
#include <limits>
#include <new>

const XIMG* UIRES::LoadImage(int index, UIRES_OWNER* owner, int /*flags*/) {
    if (InOverrideMode()) {
        return LoadOverride();
    }
    if (!m_file.IsOpen() || index < 0 || index >= Count()) {
        return nullptr;
    }
    UIRES_ENTRY& entry = m_entries[static_cast<size_t>(index)];
    if (entry.useCount == std::numeric_limits<uint16_t>::max()) {
        return nullptr; // one more use would wrap the count and free the image under its users
    }
    if (!InUse(entry)) {
        if (!DecodeEntry(entry)) {
            return nullptr;
        }
        ++m_loadedCount;
    }
    RecordOwner(entry, owner);
    ++entry.useCount;
    return &entry.image;
}

void UIRES::RecordOwner(UIRES_ENTRY& entry, UIRES_OWNER* owner) {
    if (owner == nullptr) {
        return;
    }
    for (UIRES_OWNER*& slot : entry.owners) {
        if (slot == nullptr) {
            slot = owner;
            return;
        }
    }
}

void UIRES::ReleaseImage(int index, UIRES_OWNER* owner) {
    // Override mode: each user holds its own image, which it frees by clearing its record.
    if (InOverrideMode() || !m_file.IsOpen() || index < 0 || index >= Count()) {
        return;
    }
    UIRES_ENTRY& entry = m_entries[static_cast<size_t>(index)];
    if (entry.useCount == 0) {
        return;
    }
    if (--entry.useCount != 0) {
        for (UIRES_OWNER*& slot : entry.owners) {
            if (slot == owner) {
                slot = nullptr;
            }
        }
        return;
    }
    // The last user is gone: nobody may be left in a slot, also when the image stays cached.
    std::memset(entry.owners, 0, sizeof entry.owners);
    if (!m_keep) {
        entry.image.Clear();
        if (m_loadedCount > 0) {
            --m_loadedCount;
        }
    }
}

bool UIRES::ReadEntryBytes(const UIRES_ENTRY& entry, std::unique_ptr<uint8_t[]>* out) {
    if (m_file.Seek(entry.dataOffset) != platform::kOk) {
        return false;
    }
    try {
        *out = std::make_unique_for_overwrite<uint8_t[]>(entry.dataSize);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadExactly(m_file, out->get(), entry.dataSize)) {
        out->reset();
        return false;
    }
    return true;
}

// Reads a BMP entry into a prepared block: the file header dropped, room for row pointers in front.
static bool ReadBmpEntry(platform::File& file, const UIRES_ENTRY& entry, BmpBlock* block) {
    uint8_t prefix[kBmpPrefixSize];
    if (entry.dataSize < kBmpPrefixSize || file.Seek(entry.dataOffset) != platform::kOk ||
        !ReadExactly(file, prefix, sizeof prefix) || !PrepareBmpBlock(prefix, entry.dataSize, block)) {
        return false;
    }
    const size_t headLength = kBmpPrefixSize - kBmpFileHeaderSize;
    return ReadExactly(file, block->dib + headLength, block->dibLength - headLength);
}

bool UIRES::DecodeEntry(UIRES_ENTRY& entry) {
    if (!EntryDataPresent(entry)) {
        return false;
    }
    XIMG decoded;
    int ok = 0;
    if (entry.type == UIRES_BMP) {
        BmpBlock block;
        if (ReadBmpEntry(m_file, entry, &block)) {
            ok = DecodeBmpMemory(block.dib, block.dibLength, std::move(block.block), &decoded);
        }
    } else if (entry.type == UIRES_PNG || entry.type == UIRES_JPEG) {
        std::unique_ptr<uint8_t[]> bytes;
        if (ReadEntryBytes(entry, &bytes)) {
            ok = entry.type == UIRES_PNG ? DecodePngMemory(bytes.get(), entry.dataSize, &decoded)
                                         : DecodeJpegMemory(bytes.get(), entry.dataSize, &decoded);
        }
    }
    if (ok == 0) {
        return false;
    }
    entry.image = std::move(decoded);
    return true;
}

const XIMG* UIRES::LoadOverride() {
    // Loading by number has no name to look for; only a preceding FindByName names the file.
    if (m_overrideName.empty()) {
        return nullptr;
    }
    const std::string base = m_overrideFolder + "\\" + m_overrideName;
    const std::string png = base + ".png";
    if (platform::PathExists(png)) {
        return DecodePngFile(png, &m_staging) ? &m_staging : nullptr;
    }
    const std::string bmp = base + ".bmp";
    if (platform::PathExists(bmp) && DecodeBmpFile(bmp, &m_staging)) {
        return &m_staging;
    }
    return nullptr;
}

std::unique_ptr<uint8_t[]> UIRES::ReadRaw(std::string_view name, uint32_t* sizeOut) {
    *sizeOut = 0;
    const int index = FindByName(name);
    if (!m_file.IsOpen() || index < 0 || index >= Count()) {
        return nullptr;
    }
    const UIRES_ENTRY& entry = m_entries[static_cast<size_t>(index)];
    if (!EntryDataPresent(entry)) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> bytes;
    if (entry.type == UIRES_PNG || entry.type == UIRES_RAW) {
        if (!ReadEntryBytes(entry, &bytes)) {
            return nullptr;
        }
        *sizeOut = entry.dataSize;
        return bytes;
    }
    if (entry.type != UIRES_BMP) {
        return nullptr;
    }
    // A packed DIB. The size given back is the DIB's own length, so that a caller walking the
    // buffer by it never reads past the end (the entry may be longer than its BMP).
    BmpBlock block;
    if (!ReadBmpEntry(m_file, entry, &block)) {
        return nullptr;
    }
    try {
        bytes = std::make_unique_for_overwrite<uint8_t[]>(block.dibLength);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::memcpy(bytes.get(), block.dib, block.dibLength);
    *sizeOut = static_cast<uint32_t>(block.dibLength);
    return bytes;
}
