#pragma once
// What the finish screen says: the headline and the explanation lines for each outcome.
#include <string_view>
#include <vector>

namespace screens {

enum class FinishKind {
    CopiedToMedium, // a drive was selected when the screen was created
    PcOnly,         // only the download to the PC was done
};

std::string_view FinishHeadline(FinishKind kind, bool copyFinished);
std::vector<std::string_view> FinishExplanation(FinishKind kind, bool copyFinished);

} // namespace screens
