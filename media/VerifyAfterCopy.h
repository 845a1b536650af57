#pragma once
// The verify phase of a copy: after the last file is flushed and before the records, every copied
// file is read back from the medium with its cached pages dropped (media/ReadBack.h) and compared
// with the list by size and CRC-32. A failing or fake-capacity card, which loses data past its
// real size without a write error, is caught here and never gets records.
#include "media/InstallPlan.h"
#include "media/MediaOutcomes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace media {

struct VerifyHooks {
    // CP_EVT_VERIFY_START, CP_EVT_VERIFY_BYTES and CP_EVT_VERIFY_FAILED with their values.
    std::function<void(int event, uint64_t value, const std::string& text)> event;
    std::function<bool()> stop; // asked before every file and every MiB
};

// True when the medium holds every listed file as listed. Each file that differs moves from
// outcome.good to outcome.failed (CopyFailure::kVerifyFailed) and is logged by name; a stop sets
// outcome.stopped (nothing is proven then).
bool VerifyAfterCopy(const InstallParam& param, const VerifyHooks& hooks, InstallOutcome& outcome);

} // namespace media
