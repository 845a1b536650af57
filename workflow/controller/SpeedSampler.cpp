/*
 * Measures speed over successive windows rather than since the start, so the text follows recent
 * throughput. The mutex covers the window's baseline as well as the text.
 */
#include "workflow/controller/SpeedSampler.h"

#include "workflow/controller/ProgressText.h"

namespace workflow {

bool SpeedSampler::Sample(uint64_t tickMs, uint64_t done, uint64_t total) {
    std::lock_guard lock(m_mutex);
    if (m_samples++ == 0) {
        m_firstTick = tickMs;
        m_firstDone = done;
        return false;
    }
    if (tickMs < m_firstTick + kIntervalMs)
        return false;
    const double seconds = static_cast<double>(tickMs - m_firstTick) / 1000.0;
    // The comparison keeps the unsigned subtraction from wrapping when the counter has fallen. For
    // example, 6291456 bytes in 3 s give 2.00 MB/sec.
    const double speed = done > m_firstDone ? static_cast<double>(done - m_firstDone) / seconds : 0.0;
    // Without progress the remaining time is unknown; the previous text stays until bytes move.
    if (speed > 0.0) {
        const double remaining = total > done ? static_cast<double>(total - done) / speed : 0.0;
        m_text = FormatSpeedText(speed, FormatRemainingTime(static_cast<uint64_t>(remaining)));
    }
    // The next call becomes the new baseline, even after a window without progress.
    m_samples = 0;
    return speed > 0.0;
}

void SpeedSampler::Reset() {
    std::lock_guard lock(m_mutex);
    m_firstTick = 0;
    m_firstDone = 0;
    m_samples = 0;
    m_text.clear();
}

std::string SpeedSampler::Text() const {
    std::lock_guard lock(m_mutex);
    return m_text;
}

} // namespace workflow
