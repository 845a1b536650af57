// The answer parsers of the service client: the model list (catalogue rows, field cuts, skipping
// rules) and the latest-version answer. Any byte string must end in rows or an empty result.
#include "service/LatestVersionAnswer.h"
#include "workflow/ModelCatalogue.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<workflow::ModelEntry> models = workflow::ParseModelList(text);
    for (const workflow::ModelEntry& m : models) {
        if (m.code.size() > 127 || m.name.size() > 127)
            __builtin_trap();
        for (const workflow::SubmodelEntry& s : m.submodels)
            if (s.code.size() > 127 || s.year.size() > 31 || s.description.size() > 511)
                __builtin_trap();
    }
    service::LatestVersionInfo info;
    service::ParseLatestVersion(text, info);
    if (info.firmware.size() > 49 || info.map.size() > 49 || info.app.size() > 49)
        __builtin_trap();
    return 0;
}
