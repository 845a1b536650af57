#pragma once
// XBMP: an image handle. It names where an image comes from (a pack image by number through the
// application's registered loader, a pack image by name, a loose file, bytes in memory), loads it
// on first use and draws it into an XDC: whole, as a cell of a sprite sheet, stretched, as a
// nine-cell frame, with a colour key, half-transparent or grey. UI thread only.
#include "images/XIMG.h"
#include "uikit/draw/XTypes.h"
#include "uikit/res/UIRES_OWNER.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class XDC;
class UIRES;
class XBMP;

// Draw modes.
enum : int {
    XBMP_COPY = 0, // plain copy (RGBA images blend by their alpha in every mode)
    XBMP_KEY = 1,  // pixels of the key colour are left out
    XBMP_HALF = 2, // half source, half destination; key pixels left out
    XBMP_GREY = 3, // grey (mean of the second and third bytes); key pixels left out
};

// The application's image hooks for pack images that name a number but no pack. The loader gets
// the image number (≥ 1) and the handle and returns the decoded record to copy, or null; the
// releaser gives one use back. Both are called only for numbers above 0. The application's pack
// functions fit as they are: XBMP_SetLoader(UIRES_AppLoadImage, UIRES_AppReleaseImage).
using XBMP_Loader = const XIMG* (*)(int number, UIRES_OWNER* owner, int flags);
using XBMP_Releaser = void (*)(int number, UIRES_OWNER* owner);
void XBMP_SetLoader(XBMP_Loader loader, XBMP_Releaser releaser);
// Images currently held through the registered loader (plus one per load, minus one per release).
int XBMP_RegisteredLoadCount();

class XBMP : public UIRES_OWNER {
  public:
    // Load states.
    enum State : int {
        kNotLoaded = 0,
        kRegistered = 1, // through the registered loader
        kBitmap = 2,     // not used on this platform
        kFile = 3,       // decoded PNG or BMP (loose file or memory)
        kPack = 6,       // loaded from an explicit pack
        kJpeg = 7,       // decoded JPEG (loose file or memory)
    };

    XBMP() = default;
    virtual ~XBMP();
    XBMP(const XBMP&) = delete;
    XBMP& operator=(const XBMP&) = delete;

    // Slot 0: the nine-cell frame on a rectangle (right and bottom exclusive).
    virtual int DrawFrame(XDC& dc, const XRECT& rect, int mode = XBMP_COPY);

    // Sources. Each does nothing while the handle is loaded (SetPackName excepted, see below).
    // A cell size of 0 or less means the whole image in that direction.
    void SetPackImage(int number, int cellW = 0, int cellH = 0, uint32_t key = 0);
    // Number = UIRES::FindByName(name) + 1 (0 when not found). Loaded from the same pack with the
    // same number: nothing changes; otherwise the handle is unloaded first.
    void SetPackName(UIRES* pack, std::string_view name, int cellW = 0, int cellH = 0, uint32_t key = 0);
    void SetFile(std::string_view path, int cellW = 0, int cellH = 0, uint32_t key = 0);

    // 1 when an image is available (already loaded or loaded now), else 0.
    int Load(int flags = 0);
    void Unload();
    // kind 2: PNG bytes, kind 3: JPEG bytes. Replaces whatever the handle held. 1 on success.
    int LoadFromMemory(const uint8_t* bytes, size_t length, int kind);
    // Takes a decoded record (the image becomes this handle's own, state kFile).
    int SetImage(const XIMG& image);

    // Draws cell (col, row) at (x, y): w, h are the destination size (0: the cell size) and
    // (srcX, srcY) shift the source inside the cell grid. Returns 1 when drawn or when there is
    // nothing to draw because the image could not be loaded; 0 when the destination lies
    // outside the target.
    int Draw(XDC& dc, int x, int y, int col = 0, int row = 0, int mode = XBMP_COPY, int w = 0, int h = 0,
             int srcX = 0, int srcY = 0);
    // The sub-rectangle (srcX, srcY, w, h) of the image at (x, y).
    int DrawPart(XDC& dc, int x, int y, int w, int h, int mode, int srcX, int srcY);
    // The source rectangle stretched (nearest pixel) onto the destination rectangle.
    int DrawStretched(XDC& dc, const XRECT& dst, const XRECT& src, int mode = XBMP_COPY);

    int Width() const { return m_image.width; }
    int Height() const { return m_image.height; }
    int CellWidth() const { return m_cellW; }
    int CellHeight() const { return m_cellH; }
    int State() const { return m_state; }
    int Number() const { return m_number; }
    bool IsLoaded() const { return m_state != kNotLoaded; }
    const XIMG& Image() const { return m_image; }

    uint32_t KeyColor() const { return m_key; }
    void SetKeyColor(uint32_t key) { m_key = key; }
    bool TileFlag() const { return m_tile; }
    void SetTileFlag(bool on) { m_tile = on; }

    // The pack closed while this handle used one of its images: zero the record, state 0.
    void ForgetPackImage() override;

  private:
    void FinishLoad();
    int LoadFile();
    int BlitRect(XDC& dc, int x, int y, int w, int h, int sx, int sy, int mode);
    void MakeBgrCopy();

    // RGB pictures (PNG, JPEG) kept once more in the buffer's B, G, R order, made on the first
    // plain draw: a plain draw is then one memcpy per row.
    const uint8_t* BgrRow(int y) const { return m_bgr.data() + static_cast<size_t>(y) * m_image.width * 3; }

    XIMG m_image;
    std::vector<uint8_t> m_bgr;
    UIRES* m_pack = nullptr;
    int m_sourceKind = -1; // −1 pack image, 0 loose file
    int m_number = 0;
    std::string m_path;
    int m_cellW = 0;
    int m_cellH = 0;
    int m_state = kNotLoaded;
    uint32_t m_key = 0;
    bool m_tile = false;
};
