// UICC's per-index and all-item setters. Each returns the index, or −1 out of range; the
// button's own setters decide whether anything changed (and so whether it becomes dirty).
#include "uikit/widgets/UICC.h"

namespace {

// Common range check for the setters below. For a bad index fn is not run and the result is −1.
// Otherwise the index comes back whatever fn did, so the result does not tell whether the button
// changed.
template <typename Fn> int WithItem(const UICC& cc, int index, Fn fn) {
    UIBTN* item = cc.Item(index);
    if (item == nullptr) {
        return -1;
    }
    fn(*item);
    return index;
}

// Any negative state, not just −1, means all states: the call runs six times, for 0 to 5. Other
// values are passed on once, unchecked, and the button itself refuses those above 5.
template <typename Fn> void ForStates(int state, Fn fn) {
    if (state >= 0) {
        fn(state);
        return;
    }
    for (int s = 0; s < UIBTN::kStates; ++s) {
        fn(s);
    }
}

} // namespace

int UICC::SetLabel(int index, std::string_view text) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetLabel(text); });
}

// Both values are set together, so a caller that wants to change only the alignment must pass the
// current margin again.
int UICC::SetAlign(int index, int flags, int margin) {
    return WithItem(*this, index, [&](UIBTN& b) {
        b.SetAlign(flags);
        b.SetMargin(margin);
    });
}

// State 2 changes the pressed look alone and −1 all six. State 7 changes nothing, yet the index is
// still returned.
int UICC::SetTextColour(int index, int state, uint32_t colour) {
    return WithItem(*this, index,
                    [&](UIBTN& b) { ForStates(state, [&](int s) { b.SetTextColour(s, colour); }); });
}

int UICC::SetOutline(int index, int state, bool on, uint32_t colour) {
    return WithItem(*this, index,
                    [&](UIBTN& b) { ForStates(state, [&](int s) { b.SetOutline(s, on, colour); }); });
}

int UICC::SetImage(int index, int packNumber, int cellW, int cellH) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetImage(packNumber, cellW, cellH); });
}

// Unlike the colour setters this one does not go through ForStates, so a negative state is not
// spread over all states and the button refuses it.
int UICC::SetCell(int index, int state, int cell) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetCell(state, cell); });
}

int UICC::SetSecondImage(int index, int packNumber, int cellW, int cellH) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetSecondImage(packNumber, cellW, cellH); });
}

int UICC::SetImageOffset(int index, int dx, int dy) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetImageOffset(dx, dy); });
}

int UICC::SetTextOffset(int index, int dx, int dy) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetTextOffset(dx, dy); });
}

int UICC::SetBackColour(int index, int state, uint32_t colour) {
    return WithItem(*this, index,
                    [&](UIBTN& b) { ForStates(state, [&](int s) { b.SetBackColour(s, colour); }); });
}

int UICC::SetGradient(int index, uint32_t from, uint32_t to, int rampStart, int rampEnd) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetGradient(from, to, rampStart, rampEnd); });
}

int UICC::SetFontHeight(int index, int height) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetFontHeight(height); });
}

// Calls the button's virtual SetFlags directly, without the container's radio rule: pressing a
// second item this way leaves the first one pressed.
int UICC::SetFlags(int index, uint32_t bits, bool on) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetFlags(bits, on); });
}

int UICC::SetRect(int index, const XRECT& rect) {
    return WithItem(*this, index, [&](UIBTN& b) { b.SetRect(rect); });
}

// The three loops from here on have no result, and on an empty container they do nothing. Buttons
// added later are not affected.
void UICC::SetTextColourAll(uint32_t colour) {
    for (auto& item : m_items) {
        item->SetTextColourAll(colour);
    }
}

void UICC::SetFontHeightAll(int height) {
    for (auto& item : m_items) {
        item->SetFontHeight(height);
    }
}

// Setting UI_PRESSED here presses every item, after which PressedIndex reports the first.
void UICC::SetFlagsAll(uint32_t bits, bool on) {
    for (auto& item : m_items) {
        item->SetFlags(bits, on);
    }
}
