// Paints an update-screen-like frame into the 900 × 600 screen buffer (four band pictures, ten
// buttons with alpha, twenty text lines, two progress bars) and compares the time per paint with
// a plain memcpy of the same 900 × 600 × 3 buffer measured in the same run. The counter
// "x_memcpy" is the ratio (aim: below 10).
#include "images/PixelBlock.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XBMP.h"
#include "uikit/draw/XDC.h"
#include "uikit/draw/XTheme.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Generates synthetic pictures in memory, lays them out once in a Frame and times repeated paints
// of it against bulk copies of the screen buffer. Both benchmarks call Setup first, because
// painting needs the font and the copies read the shared buffer. Picture derives each colour from
// its coordinates, wrapping at 256 (x = 300 stores 44), so the content is the same in every run.
// The paint benchmark runs its timed loop and then takes separate medians for the ratio.
XIMG Picture(int width, int height, bool alpha) {
    XIMG img;
    img.width = width;
    img.height = height;
    img.bpp = alpha ? 32 : 24;
    img.format = alpha ? XIMG_RGBA : XIMG_RGB;
    const int stride = XIMG::StrideFor(width, img.bpp);
    img.pixels = AllocateRowBlock(height, static_cast<size_t>(stride));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = img.Row(y);
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + x * (alpha ? 4 : 3);
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
            if (alpha) {
                // Rounded-corner buttons: mostly opaque, transparent and soft at the edges.
                const int edge = std::min({x % 114, 113 - x % 114, y, height - 1 - y});
                // An edge distance of 0, 1 or 2 gives alpha 0, 80 or 160; from 3 on the pixel is
                // opaque, so the product always fits a byte.
                p[3] = uint8_t(edge >= 3 ? 255 : edge * 80);
            }
        }
    }
    return img;
}

struct Frame {
    XBMP top, title, body, bottom;
    XBMP buttons[10];

    Frame() {
        top.SetImage(Picture(900, 28, false));
        title.SetImage(Picture(900, 134, false));
        body.SetImage(Picture(900, 381, false));
        bottom.SetImage(Picture(900, 57, false));
        const int sizes[10][2] = {{26, 36},  {26, 36},  {26, 36}, {114, 52}, {212, 52},
                                  {460, 52}, {100, 57}, {21, 21}, {26, 26},  {212, 52}};
        for (int i = 0; i < 10; ++i) {
            buttons[i].SetPackImage(0, sizes[i][0], sizes[i][1]);
            // Four cells side by side: the 26 × 36 button gets a 104 × 36 picture, matching the
            // indexes 0 to 3 that Paint passes as i % 4.
            buttons[i].SetImage(Picture(sizes[i][0] * 4, sizes[i][1], true));
        }
    }

    void Paint() {
        Screen_BeginPaint();
        XDC& dc = *Screen_GetDC();
        // The bands start at rows 0, 28, 162 and 543 and together cover all 600, so they must be
        // drawn before the buttons, text and bars that lie over them.
        top.Draw(dc, 0, 0);
        bottom.Draw(dc, 0, 543);
        title.Draw(dc, 0, 28);
        body.Draw(dc, 0, 162);
        const int at[10][2] = {{808, 0},   {834, 0},   {860, 0},   {59, 424},  {173, 424},
                               {385, 424}, {400, 543}, {722, 348}, {675, 397}, {600, 140}};
        for (int i = 0; i < 10; ++i) {
            buttons[i].Draw(dc, at[i][0], at[i][1], i % 4, 0);
        }
        dc.SetFontHeight(14);
        for (int i = 0; i < 20; ++i) {
            const int y = 180 + i * 17;
            dc.SetTextColor(i % 2 ? 0xFFFFFFFF : 0xFF35FFC4);
            dc.DrawText(i % 2 ? "소프트웨어 : 2.31.0504" : "다운로드 중 (42%) 전체: 1.35GB/3.20GB", -1,
                        {384, y, 884, y + 20}, i % 3 == 0 ? unsigned{XDT_RIGHT} : 0u);
        }
        DrawThemeProgressBar(dc, {600, 477, 820, 485}, 42);
        DrawThemeProgressBar(dc, {600, 495, 820, 503}, 67);
        Screen_PresentAll();
        Screen_EndPaint();
    }
};

// Times each call on its own and returns the middle value, so a few interrupted runs don't shift
// the result. samples must be at least 1; 101 samples give index 50, with 50 values on either
// side. nth_element places that one element without a full sort.
template <class Fn> double MedianNanoseconds(int samples, Fn&& fn) {
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        times.push_back(
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(times.begin(), times.begin() + samples / 2, times.end());
    return times[static_cast<size_t>(samples / 2)];
}

// Median time of a plain copy of the whole buffer, in nanoseconds.
double MemcpyNanoseconds() {
    const size_t bytes = static_cast<size_t>(Screen_Stride()) * static_cast<size_t>(Screen_Height());
    std::vector<uint8_t> copy(bytes);
    return MedianNanoseconds(301, [&] {
        std::memcpy(copy.data(), Screen_Pixels(), bytes);
        // Nothing reads the copy, so without these two calls the compiler could drop the memcpy
        // and leave an empty measurement.
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    });
}

// The static is initialised on the first call only, so both benchmarks share one font and buffer,
// and a failure is remembered rather than tried again. If the font fails to load, the buffer is
// not created.
bool Setup() {
    static bool ready = UI_LoadFont("/usr/share/fonts/truetype/nanum/NanumBarunGothic.ttf") == 1 &&
                        Screen_Create(900, 600, 900, 600, false) == 1;
    return ready;
}

void BM_PaintUpdateFrame(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no font or screen buffer");
        return;
    }
    Frame frame;
    frame.Paint(); // warm the glyph cache
    for (auto _ : state) {
        frame.Paint();
        benchmark::DoNotOptimize(Screen_Pixels());
    }
    // Medians of both, measured the same way one after the other, give the ratio of this run.
    const double paintNs = MedianNanoseconds(101, [&] { frame.Paint(); });
    // Both medians are taken after the state loop, so they don't count in the time the library
    // reports for this benchmark.
    const double memcpyNs = MemcpyNanoseconds();
    state.counters["paint_us"] = paintNs / 1000.0;
    state.counters["memcpy_us"] = memcpyNs / 1000.0;
    state.counters["x_memcpy"] = paintNs / memcpyNs;
}
BENCHMARK(BM_PaintUpdateFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreenBuffer(benchmark::State& state) {
    if (!Setup()) {
        state.SkipWithError("no screen buffer");
        return;
    }
    const size_t bytes = static_cast<size_t>(Screen_Stride()) * static_cast<size_t>(Screen_Height());
    std::vector<uint8_t> copy(bytes);
    for (auto _ : state) {
        std::memcpy(copy.data(), Screen_Pixels(), bytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyScreenBuffer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
