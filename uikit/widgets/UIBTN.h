#pragma once
// A button: label, image cells per state, colours per state, an optional second image, gradient
// background and drop shadow. Its look follows its state index (StateIndex); every setter that
// changes something marks the button dirty, one that changes nothing does not.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "uikit/widgets/UIBASE.h"

class XDC;
class XBMP;
class UICC;

class UIBTN : public UIBASE {
  public:
    static constexpr int kStates = 6; // 0 normal, 1 selected/checked, 2 pressed, 3 disabled,
                                      // toggles 4 and 5 (unchecked/checked while pressed/off)
    static constexpr int kMaxChildren = 4;
    static constexpr uint32_t kShadowColour = 0x26000000;

    struct StateLook {
        int cell = 0; // image cell column, −1: no image
        uint32_t textColour = 0xFF000000;
        uint32_t outlineColour = 0xFF000000;
        bool outline = false;
        uint32_t backColour = 0; // alpha 0: no background
        int image2Cell = 0;      // second image cell, negative: cropped to the button
        int image2X = 0, image2Y = 0;
        int image2Mode = 0;
    };
    using DrawCallback = std::function<void(UIBTN&, XDC&)>;

    UIBTN();
    ~UIBTN() override;

    uint32_t SetFlags(uint32_t bits, bool on) override;

    // 12–17.
    virtual void Draw(XDC& dc);
    virtual void SetDrawCallback(DrawCallback fn);
    virtual void DrawBackground(XDC& dc, const XRECT& rect, int state, uint32_t colour);
    virtual void DrawStateBackground(XDC& dc, const XRECT& rect, int state);
    virtual void DrawSecondImage(XDC& dc, const XRECT& rect, int state);
    virtual void DrawLabel(XDC& dc, const XRECT& rect, int state);

    int StateIndex() const;

    // Label.
    bool SetLabel(std::string_view text);
    const std::string& Label() const { return m_label; }
    bool SetAlign(int flags);
    int Align() const { return m_align; }
    bool SetMargin(int margin);
    int Margin() const { return m_margin; }
    bool SetTextOffset(int dx, int dy);
    bool SetFontHeight(int height); // 0: the context's current height
    int FontHeight() const { return m_fontHeight; }

    // Image: a pack image (0: none) cut into cells of cellW × cellH (0: the button's size).
    bool SetImage(int packNumber, int cellW = 0, int cellH = 0);
    int ImageNumber() const { return m_imageNumber; }
    XBMP* Image() const { return m_image.get(); }
    bool SetImageOffset(int dx, int dy);
    bool SetImageMode(int mode);
    bool SetSecondImage(int packNumber, int cellW = 0, int cellH = 0);

    // Per-state look (state outside 0 … 5: false).
    const StateLook& Look(int state) const { return m_states[ClampState(state)]; }
    bool SetCell(int state, int cell);
    bool SetTextColour(int state, uint32_t colour);
    bool SetTextColourAll(uint32_t colour);
    bool SetOutline(int state, bool on, uint32_t colour);
    bool SetBackColour(int state, uint32_t colour);
    bool SetSecondImageLook(int state, int cell, int x, int y, int mode);
    bool SetGradient(uint32_t from, uint32_t to, int rampStart, int rampEnd);
    bool SetShadow(int offset);

    // Attached children are drawn and flagged with the button; not owned.
    bool AttachChild(UIBASE* child, bool followPress);
    const std::vector<UIBASE*>& Children() const { return m_children; }

    void SetContainer(const UICC* container) { m_container = container; }
    const UICC* Container() const { return m_container; }

  protected:
    static int ClampState(int state) { return state < 0 ? 0 : (state >= kStates ? kStates - 1 : state); }
    bool Mark(bool changed);
    void DrawImageCell(XDC& dc, int state);
    void DrawChildren(XDC& dc);
    void DrawFitText(XDC& dc, const XRECT& rect, unsigned flags);
    void DrawPlusLabel(XDC& dc, const XRECT& rect, unsigned flags, int state);

    std::string m_label;
    int m_align = 5;
    int m_margin = 0;
    int m_textOffX = 0, m_textOffY = 0;
    int m_fontHeight = 0;
    int m_imageNumber = 0;
    std::unique_ptr<XBMP> m_image;
    int m_imageOffX = 0, m_imageOffY = 0;
    int m_imageMode = 0;
    int m_image2Number = 0;
    std::unique_ptr<XBMP> m_image2;
    StateLook m_states[kStates];
    bool m_gradientOn = false;
    uint32_t m_gradFrom = 0, m_gradTo = 0;
    int m_rampStart = 0, m_rampEnd = 255;
    int m_shadowOffset = 0;
    DrawCallback m_drawCallback;
    std::vector<UIBASE*> m_children;
    bool m_childrenFollowPress = false;
    const UICC* m_container = nullptr;
};
