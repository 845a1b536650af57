#pragma once
// What a medium worker's outcome means for the run, as the window and mirevo-cli both tell it: the
// failure reason of a clearing or a format that did not go through, and the run's outcome after a
// copy. The faces map these reasons to their texts (app/FailureTexts.h), never the workers' values.
#include "app/UpdateOutcome.h"
#include "media/MediaOutcomes.h"

#include <string>

namespace workflow {

// kNone when the medium was cleared.
app::FailureReason ReasonOf(media::ClearResult result);
// kNone when the medium was formatted.
app::FailureReason ReasonOf(const media::FormatOutcome& outcome);
// Copied only when every listed file is on the medium, checked, with its records; else failed with
// the files that are not.
app::UpdateOutcome OutcomeOfCopy(const media::InstallOutcome& copy, const std::string& mediumRoot);

} // namespace workflow
