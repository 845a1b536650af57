#pragma once
// One model row of the vehicle catalogue (an element of "models") with its submodels.
#include "workflow/SubmodelEntry.h"

#include <string>
#include <vector>

namespace workflow {

struct ModelEntry {
    std::string code; // "model", at most 127 bytes
    std::string name; // "name", at most 127 bytes
    std::vector<SubmodelEntry> submodels;
};

} // namespace workflow
