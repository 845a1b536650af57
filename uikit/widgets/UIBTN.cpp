/*
 * Holds the look of a button and works out from its flags which entry of the state table applies.
 * Nearly all setters compare, store and report through Mark, so setting the same value again
 * causes no redraw. Flag changes are passed on to attached child widgets, which the button does
 * not own.
 */
#include "uikit/widgets/UIBTN.h"

#include "uikit/draw/XBMP.h"
#include "uikit/widgets/UiPointer.h"

UIBTN::UIBTN() {
    // One image cell per state, side by side; toggles reuse the pressed/disabled faces.
    static constexpr int kCells[kStates] = {0, 1, 2, 3, 2, 3};
    for (int i = 0; i < kStates; ++i) {
        m_states[i].cell = kCells[i];
    }
    // State 3 is the disabled face of a plain button, see StateIndex; disabled toggles use states
    // 4 and 5 and keep the default colour.
    m_states[3].textColour = 0xFF808080;
}

UIBTN::~UIBTN() = default;

uint32_t UIBTN::SetFlags(uint32_t bits, bool on) {
    uint32_t result = UIBASE::SetFlags(bits, on);
    // Unless children follow the press, the pressed bit is removed first. A change of UI_PRESSED
    // alone then leaves nothing to pass on, while enabling or hiding still reaches the children.
    uint32_t childBits = m_childrenFollowPress ? bits : (bits & ~UI_PRESSED);
    if (childBits != 0) {
        for (UIBASE* child : m_children) {
            child->SetFlags(childBits, on);
        }
    }
    return result;
}

// Toggles use 0 and 1 for unchecked and checked, plus 4 when disabled or pressed: a checked,
// pressed toggle gives 5. For plain buttons disabled wins over checked, and checked over pressed.
int UIBTN::StateIndex() const {
    if ((m_flags & UI_TOGGLE) != 0) {
        int state = (m_flags & UI_CHECKED) != 0 ? 1 : 0;
        if ((m_flags & UI_ENABLED) == 0 || (m_flags & UI_PRESSED) != 0) {
            state += 4;
        }
        return state;
    }
    if ((m_flags & UI_ENABLED) == 0) {
        return 3;
    }
    if ((m_flags & UI_CHECKED) != 0) {
        return 1;
    }
    if ((m_flags & UI_PRESSED) == 0) {
        return 0;
    }
    // A pressed plain button shows state 1, the same as a checked one; it shows state 2 only while
    // its container holds the pointer.
    return (m_container != nullptr && UI_PointerHolder() == m_container) ? 2 : 1;
}

// Only ever adds the dirty flag; with no change, a redraw already pending stays pending.
bool UIBTN::Mark(bool changed) {
    if (changed) {
        m_flags |= UI_DIRTY;
    }
    return changed;
}

void UIBTN::SetDrawCallback(DrawCallback fn) {
    m_drawCallback = std::move(fn);
    // Callbacks are not compared, so each call asks for a redraw.
    m_flags |= UI_DIRTY;
}

bool UIBTN::SetLabel(std::string_view text) {
    if (m_label == text) {
        return false;
    }
    m_label.assign(text);
    return Mark(true);
}

bool UIBTN::SetAlign(int flags) {
    bool changed = m_align != flags;
    m_align = flags;
    return Mark(changed);
}

bool UIBTN::SetMargin(int margin) {
    bool changed = m_margin != margin;
    m_margin = margin;
    return Mark(changed);
}

bool UIBTN::SetTextOffset(int dx, int dy) {
    bool changed = m_textOffX != dx || m_textOffY != dy;
    m_textOffX = dx;
    m_textOffY = dy;
    return Mark(changed);
}

bool UIBTN::SetFontHeight(int height) {
    bool changed = m_fontHeight != height;
    m_fontHeight = height;
    return Mark(changed);
}

namespace {

// Replaces a button image when its number or cell size differ; a handle is only re-aimed while
// unloaded, so a new source always starts from a fresh handle.
bool ReplaceImage(std::unique_ptr<XBMP>& image, int& number, int packNumber, int cellW, int cellH) {
    // With number 0 there is no image, so the cell size does not matter. Otherwise the same number
    // with cells of 40x32 instead of 32x32 still builds a new image.
    if (number == packNumber && (packNumber == 0 || (image != nullptr && image->CellWidth() == cellW &&
                                                     image->CellHeight() == cellH))) {
        return false;
    }
    number = packNumber;
    image.reset();
    // Zero or a negative number leaves the button without an image.
    if (packNumber > 0) {
        image = std::make_unique<XBMP>();
        image->SetPackImage(packNumber, cellW, cellH, 0);
    }
    return true;
}

} // namespace

bool UIBTN::SetImage(int packNumber, int cellW, int cellH) {
    // Missing sizes come from the button's rectangle, so that must be set first: a 200x40 button
    // with sizes 0, 0 gets 200x40 cells. A later resize does not adjust them.
    if (cellW <= 0) {
        cellW = m_rect.Width();
    }
    if (cellH <= 0) {
        cellH = m_rect.Height();
    }
    return Mark(ReplaceImage(m_image, m_imageNumber, packNumber, cellW, cellH));
}

// Sizes are passed on as given, without SetImage's fallback to the button's rectangle.
bool UIBTN::SetSecondImage(int packNumber, int cellW, int cellH) {
    return Mark(ReplaceImage(m_image2, m_image2Number, packNumber, cellW, cellH));
}

bool UIBTN::SetImageOffset(int dx, int dy) {
    bool changed = m_imageOffX != dx || m_imageOffY != dy;
    m_imageOffX = dx;
    m_imageOffY = dy;
    return Mark(changed);
}

bool UIBTN::SetImageMode(int mode) {
    bool changed = m_imageMode != mode;
    m_imageMode = mode;
    return Mark(changed);
}

bool UIBTN::SetCell(int state, int cell) {
    // The state indexes a fixed array; one out of range changes nothing and returns false, the
    // same answer as for an unchanged value.
    if (state < 0 || state >= kStates) {
        return false;
    }
    bool changed = m_states[state].cell != cell;
    m_states[state].cell = cell;
    return Mark(changed);
}

bool UIBTN::SetTextColour(int state, uint32_t colour) {
    if (state < 0 || state >= kStates) {
        return false;
    }
    bool changed = m_states[state].textColour != colour;
    m_states[state].textColour = colour;
    return Mark(changed);
}

bool UIBTN::SetTextColourAll(uint32_t colour) {
    bool changed = false;
    for (StateLook& look : m_states) {
        // Accumulates over all states, so a single differing one is enough for a redraw while each
        // still gets the colour.
        changed |= look.textColour != colour;
        look.textColour = colour;
    }
    return Mark(changed);
}

bool UIBTN::SetOutline(int state, bool on, uint32_t colour) {
    if (state < 0 || state >= kStates) {
        return false;
    }
    StateLook& look = m_states[state];
    bool changed = look.outline != on || look.outlineColour != colour;
    look.outline = on;
    look.outlineColour = colour;
    return Mark(changed);
}

bool UIBTN::SetBackColour(int state, uint32_t colour) {
    if (state < 0 || state >= kStates) {
        return false;
    }
    bool changed = m_states[state].backColour != colour;
    m_states[state].backColour = colour;
    return Mark(changed);
}

bool UIBTN::SetSecondImageLook(int state, int cell, int x, int y, int mode) {
    if (state < 0 || state >= kStates) {
        return false;
    }
    StateLook& look = m_states[state];
    // Compared as a whole before anything is stored, since the stores below overwrite the old
    // values.
    bool changed =
        look.image2Cell != cell || look.image2X != x || look.image2Y != y || look.image2Mode != mode;
    look.image2Cell = cell;
    look.image2X = x;
    look.image2Y = y;
    look.image2Mode = mode;
    return Mark(changed);
}

bool UIBTN::SetGradient(uint32_t from, uint32_t to, int rampStart, int rampEnd) {
    // The first call counts as a change even if the values equal the stored ones, because it also
    // switches the gradient on.
    bool changed = !m_gradientOn || m_gradFrom != from || m_gradTo != to || m_rampStart != rampStart ||
                   m_rampEnd != rampEnd;
    m_gradientOn = true;
    m_gradFrom = from;
    m_gradTo = to;
    m_rampStart = rampStart;
    m_rampEnd = rampEnd;
    return Mark(changed);
}

bool UIBTN::SetShadow(int offset) {
    bool changed = m_shadowOffset != offset;
    m_shadowOffset = offset;
    return Mark(changed);
}

// Stores only the pointer, so the child must outlive its use by the button. Flags the button
// already has are not copied; the child sees later SetFlags calls only.
bool UIBTN::AttachChild(UIBASE* child, bool followPress) {
    if (child == nullptr || child == this || static_cast<int>(m_children.size()) >= kMaxChildren) {
        return false;
    }
    m_children.push_back(child);
    // One setting for all children, and it stays on: attaching a single child with followPress
    // also sends the press to those attached before and after it.
    m_childrenFollowPress = m_childrenFollowPress || followPress;
    m_flags |= UI_DIRTY;
    return true;
}
