// The progress texts and percentages, and the speed sampler.
#include <gtest/gtest.h>

#include "workflow/controller/ProgressText.h"
#include "workflow/controller/SpeedSampler.h"

namespace {

using namespace workflow;

// Only the two largest units are shown and the rest is dropped: 3725 s is 1 h, 2 min and 5 s, and
// the 5 s vanish. A zero in the second unit stays.
TEST(ProgressText, RemainingTime) {
    const struct {
        uint64_t seconds;
        const char* text;
    } cases[] = {{.seconds = 3725, .text = "1시간 2분"}, {.seconds = 125, .text = "2분 5초"},
                 {.seconds = 42, .text = "42초"},        {.seconds = 0, .text = "0초"},
                 {.seconds = 60, .text = "1분 0초"},     {.seconds = 3600, .text = "1시간 0분"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatRemainingTime(c.seconds), c.text) << c.seconds;
}

TEST(ProgressText, Speed) {
    EXPECT_EQ(FormatSpeedText(1536, "42초"), "1.50 KB/sec,  42초");
    EXPECT_EQ(FormatSpeedText(1572864, "2분 5초"), "1.50 MB/sec,  2분 5초");
    // The unit is chosen from the raw byte count, before rounding: 1048575 / 1024 is 1023.999,
    // which prints as 1024.00 but stays in KB.
    EXPECT_EQ(FormatSpeedText(1048575, "1초"), "1024.00 KB/sec,  1초");
}

TEST(ProgressText, Sizes) {
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {{.bytes = 0, .text = "0Byte"},           {.bytes = 512, .text = "512Byte"},
                 {.bytes = 1023, .text = "1023Byte"},     {.bytes = 1024, .text = "1.00KB"},
                 {.bytes = 1536, .text = "1.50KB"},       {.bytes = 1572864, .text = "1.50MB"},
                 {.bytes = 1073741824, .text = "1.00GB"}, {.bytes = 5368709120ull, .text = "5.00GB"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(ProgressText, PercentAndClamp) {
    EXPECT_EQ(Percent(0, 0), 0);
    EXPECT_EQ(Percent(5, 0), 0);
    EXPECT_EQ(Percent(1, 3), 33);
    // Percent itself may exceed 100; limiting the value to 0..100 is left to ClampPercent.
    EXPECT_EQ(Percent(150, 100), 150);
    EXPECT_EQ(ClampPercent(Percent(150, 100)), 100);
    EXPECT_EQ(ClampPercent(-3), 0);
    EXPECT_EQ(Percent(8000000000000ull, 8000000000000ull), 100);
    // Multiplying this value by 100 in 64 bits would wrap round, and the result must still come
    // out above 100.
    EXPECT_GT(Percent(UINT64_MAX, 10), 100);
}

TEST(ProgressText, BaseName) {
    EXPECT_EQ(BaseNameOf("a\\b/c.bin"), "c.bin");
    EXPECT_EQ(BaseNameOf("plain"), "plain");
}

TEST(SpeedSampler, RecomputesEveryThreeSeconds) {
    SpeedSampler s;
    EXPECT_FALSE(s.Sample(1000, 0, 10000000));
    EXPECT_FALSE(s.Sample(3999, 500000, 10000000)); // not yet 3000 ms
    // Exactly 3000 ms after the first sample: 3 * 1572864 bytes in 3 s is 1.50 MB/sec, and the
    // 10000000 bytes left take 6.36 s, shown as 6.
    EXPECT_TRUE(s.Sample(4000, 3 * 1572864, 10000000 + 3 * 1572864));
    EXPECT_EQ(s.Text(), "1.50 MB/sec,  6초");
    // The sampler started over: the next sample is a first one.
    EXPECT_FALSE(s.Sample(9000, 3 * 1572864, 0));
    // A first sample has no interval to measure, so the old text stays until Reset clears it.
    EXPECT_EQ(s.Text(), "1.50 MB/sec,  6초");
    s.Reset();
    EXPECT_EQ(s.Text(), "");
}

} // namespace
