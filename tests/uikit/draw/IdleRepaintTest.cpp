// An idle repaint (the same frame drawn again) allocates nothing: images are decoded once,
// glyphs come from the cache, text is decoded into fixed buffers.
#include "DrawTestUtil.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The counter and the replaced operators below cover the whole test binary, including GoogleTest
// and the code under test. The test therefore compares two readings taken around one repaint and
// never looks at the absolute count.
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation here, so a request for
    // zero bytes asks for one.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Memory comes from malloc above, so each replaced delete form has to hand it back with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void* operator new[](std::size_t size) {
    // Going through the single-object form counts an array allocation exactly once.
    return operator new(size);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

void PaintFrame(XBMP& band, XBMP& button) {
    Screen_BeginPaint();
    XDC& dc = *Screen_GetDC();
    band.Draw(dc, 0, 0);
    for (int i = 0; i < 4; ++i) {
        button.Draw(dc, 20 + 120 * i, 100, i % 4, 0, XBMP_KEY);
    }
    dc.SetFontHeight(18);
    dc.SetTextColor(0xFF35FFC4);
    dc.DrawText("다운로드 중 (42%)", -1, {385, 386, 845, 430}, XDT_HCENTER | XDT_SHADOW);
    dc.SetFontHeight(14);
    dc.DrawText("전체: 1.50GB/3.20GB", -1, {400, 493, 600, 505}, XDT_RIGHT);
    dc.GradientFill({600, 0}, {820, 0}, {600, 495, 820, 503}, 0xFFFF8A3D, 0xFFE0413A);
    dc.FillRoundRect({10, 10, 200, 60}, 8, 0xC0202A3A);
    Screen_PresentAll();
    Screen_EndPaint();
}

} // namespace

TEST(IdleRepaint, SecondPaintOfTheSameFrameAllocatesNothing) {
    ASSERT_EQ(UI_LoadFont("/usr/share/fonts/truetype/nanum/NanumGothic.ttf"), 1);
    ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1);
    XBMP band, button;
    band.SetImage(MakeImage(XIMG_RGB, 900, 28, [](int x, int) { return Rgba{uint8_t(x), 40, 60, 255}; }));
    button.SetPackImage(0, 114, 52);
    // 456 = 4 × 114, so the image holds four cells side by side. Alpha is the low byte of x, so it
    // wraps to 0 at x = 256 and the blend meets every alpha value.
    button.SetImage(MakeImage(XIMG_RGBA, 456, 52, [](int x, int y) {
        return Rgba{90, uint8_t(y), 200, uint8_t(x)};
    }));
    PaintFrame(band, button); // warms the glyph cache and the renderer's buffers
    PaintFrame(band, button);
    const long before = g_allocations.load();
    PaintFrame(band, button);
    EXPECT_EQ(g_allocations.load() - before, 0);
    Screen_Destroy();
}
