// XBMP: sources, loading and unloading. The drawing itself is in XBMPDraw.cpp.
#include "uikit/draw/XBMP.h"

#include "images/BmpDecoder.h"
#include "images/JpegDecoder.h"
#include "images/PngDecoder.h"
#include "uikit/res/UIRES.h"

#include <algorithm>
#include <cctype>

namespace {

XBMP_Loader g_loader = nullptr;
XBMP_Releaser g_releaser = nullptr;
int g_registeredLoads = 0;

} // namespace

void XBMP_SetLoader(XBMP_Loader loader, XBMP_Releaser releaser) {
    g_loader = loader;
    g_releaser = releaser;
}

int XBMP_RegisteredLoadCount() {
    return g_registeredLoads;
}

XBMP::~XBMP() {
    Unload();
}

void XBMP::SetPackImage(int number, int cellW, int cellH, uint32_t key) {
    // Unload gives an image back by m_pack and m_number, so these must not change while one is
    // held.
    if (m_state != kNotLoaded) {
        return;
    }
    m_sourceKind = -1;
    m_pack = nullptr;
    m_number = number;
    m_path.clear();
    m_cellW = cellW;
    m_cellH = cellH;
    m_key = key;
}

void XBMP::SetPackName(UIRES* pack, std::string_view name, int cellW, int cellH, uint32_t key) {
    const int index = pack != nullptr ? pack->FindByName(name) : -1;
    // Numbers are one above the pack index, which leaves 0 for not found: index 0 becomes 1, index
    // 4 becomes 5. The override index is kept as it is, and Load and Unload make the same
    // exception when they subtract the 1.
    const int number = index >= 0 && index != UIRES::kOverrideIndex ? index + 1 : (index < 0 ? 0 : index);
    if (m_state != kNotLoaded && m_pack == pack && m_number == number) {
        return;
    }
    // Has to come before the new pack and number are stored, because the release still needs the
    // old ones.
    Unload();
    m_sourceKind = -1;
    m_pack = pack;
    m_number = number;
    m_path.clear();
    m_cellW = cellW;
    m_cellH = cellH;
    m_key = key;
}

void XBMP::SetFile(std::string_view path, int cellW, int cellH, uint32_t key) {
    if (m_state != kNotLoaded) {
        return;
    }
    m_sourceKind = 0;
    m_pack = nullptr;
    m_number = 0;
    m_path.assign(path);
    m_cellW = cellW;
    m_cellH = cellH;
    m_key = key;
}

// Picks the decoder by an extension found anywhere in the path, not just at its end, and changes
// m_state only when decoding succeeds. A path holding both .PNG and .JPG goes to the JPEG decoder
// if the PNG one fails.
int XBMP::LoadFile() {
    // The extension test is made on an upper-cased copy: the path itself must keep its case,
    // file names are case-sensitive here.
    std::string upper = m_path;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    XIMG img;
    if (upper.find(".PNG") != std::string::npos || upper.find(".UIB") != std::string::npos) {
        if (DecodePngFile(m_path, &img)) {
            m_state = kFile;
        }
    } else if (upper.find(".BMP") != std::string::npos) {
        if (DecodeBmpFile(m_path, &img)) {
            m_state = kFile;
        }
    }
    if (m_state == kNotLoaded && upper.find(".JPG") != std::string::npos && DecodeJpegFile(m_path, &img)) {
        m_state = kJpeg;
    }
    if (m_state != kNotLoaded) {
        m_image = std::move(img);
    }
    return m_state != kNotLoaded;
}

int XBMP::Load(int flags) {
    if (m_state != kNotLoaded) {
        return m_image.HasPixels() ? 1 : 0;
    }
    if (m_sourceKind == 0) {
        if (m_path.empty() || !LoadFile()) {
            return 0;
        }
    } else if (m_sourceKind == -1) {
        if (m_number <= 0) {
            return 0;
        }
        if (m_pack != nullptr) {
            const int index = m_number == UIRES::kOverrideIndex ? m_number : m_number - 1;
            const XIMG* img = m_pack->LoadImage(index, this, flags);
            if (img == nullptr) {
                return 0;
            }
            m_image = *img;
            // The state decides later how Unload gives the image back: kPack through the pack,
            // kRegistered through the releaser, and the file states not at all.
            m_state = kPack;
        } else {
            const XIMG* img = g_loader != nullptr ? g_loader(m_number, this, flags) : nullptr;
            if (img == nullptr) {
                return 0;
            }
            m_image = *img;
            m_state = kRegistered;
            ++g_registeredLoads;
        }
    } else {
        return 0;
    }
    FinishLoad();
    return m_image.HasPixels() ? 1 : 0;
}

// Drops the B, G, R copy of the former picture, which BlitRect makes anew when it finds it empty.
// Cell sizes of 0 or less become the image's own: a picture 200 wide with cellW 0 gets cells of
// 200, which Draw treats as a single column.
void XBMP::FinishLoad() {
    m_bgr.clear();
    if (m_cellW <= 0) {
        m_cellW = m_image.width;
    }
    if (m_cellH <= 0) {
        m_cellH = m_image.height;
    }
}

void XBMP::Unload() {
    switch (m_state) {
    case kRegistered:
        if (g_releaser != nullptr && m_number > 0) {
            g_releaser(m_number, this);
        }
        g_registeredLoads = std::max(0, g_registeredLoads - 1);
        break;
    case kPack:
        if (m_pack != nullptr) {
            m_pack->ReleaseImage(m_number == UIRES::kOverrideIndex ? m_number : m_number - 1, this);
        }
        break;
    default:
        break;
    }
    m_image.Clear();
    m_bgr.clear();
    m_state = kNotLoaded;
    m_tile = false;
}

// Calls neither the releaser nor ReleaseImage, unlike Unload; it only lowers the count, as this
// load will no longer pass through Unload's kRegistered case.
void XBMP::ForgetPackImage() {
    if (m_state == kRegistered) {
        g_registeredLoads = std::max(0, g_registeredLoads - 1);
    }
    m_image.Clear();
    m_bgr.clear();
    m_state = kNotLoaded;
}

int XBMP::LoadFromMemory(const uint8_t* bytes, size_t length, int kind) {
    // Decoded into a local record first, so bytes that fail to decode leave the handle with the
    // image it had.
    XIMG img;
    int state = kNotLoaded;
    if (kind == 2 && DecodePngMemory(bytes, length, &img)) {
        state = kFile;
    } else if (kind == 3 && DecodeJpegMemory(bytes, length, &img)) {
        state = kJpeg;
    }
    if (state == kNotLoaded) {
        return 0;
    }
    Unload();
    m_image = std::move(img);
    m_state = state;
    FinishLoad();
    return 1;
}

int XBMP::SetImage(const XIMG& image) {
    if (!image.HasPixels()) {
        return 0;
    }
    Unload();
    m_image = image;
    // A handle in this state has nothing to give back, even if m_number still names an earlier
    // pack image.
    m_state = kFile;
    FinishLoad();
    return 1;
}
