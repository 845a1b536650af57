#pragma once
// The download speed and remaining-time sampler: the first sample remembers the tick and the
// bytes done; a later sample at least 3000 ms on computes the speed and the remaining time,
// writes the text and starts over. Written on the batch worker, read by the screen: the text is
// guarded.
#include <cstdint>
#include <mutex>
#include <string>

namespace workflow {

class SpeedSampler {
  public:
    static constexpr uint64_t kIntervalMs = 3000;

    // True when the text was recomputed.
    bool Sample(uint64_t tickMs, uint64_t done, uint64_t total);
    void Reset();
    std::string Text() const;

  private:
    mutable std::mutex m_mutex;
    uint64_t m_firstTick = 0;
    uint64_t m_firstDone = 0;
    uint32_t m_samples = 0;
    std::string m_text;
};

} // namespace workflow
