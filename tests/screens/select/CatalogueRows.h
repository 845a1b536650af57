#pragma once
// A small catalogue for the selection screen's tests: two ALDER rows (the second must never be
// chosen), BIRCH with one submodel, a model without a code and one without submodels.
#include <string>
#include <vector>

#include "workflow/ModelEntry.h"

namespace selecttest {

inline workflow::SubmodelEntry Submodel(const std::string& code, const std::string& name) {
    workflow::SubmodelEntry s;
    s.code = code;
    s.name = name;
    s.year = "2024";
    s.generation = 2;
    s.description = code + "_folder";
    return s;
}

inline workflow::ModelEntry Model(const std::string& code, const std::string& name,
                                  std::vector<workflow::SubmodelEntry> submodels) {
    workflow::ModelEntry m;
    m.code = code;
    m.name = name;
    m.submodels = std::move(submodels);
    return m;
}

// Rows 0 … 4: ALDER (3 submodels), ALDER again, BIRCH (1), "" (1), EMPTY (none).
inline std::vector<workflow::ModelEntry> SampleCatalogue() {
    return {
        Model("ALDER", "대형 트럭",
              {Submodel("STD", "ALDER 카고"), Submodel("WING", "ALDER 윙바디"),
               Submodel("DUMP", "ALDER 덤프")}),
        Model("ALDER", "대형 트럭 구형", {Submodel("OLD", "ALDER 구형")}),
        Model("BIRCH", "중형 트럭", {Submodel("B1", "BIRCH 카고")}),
        Model("", "이름만", {Submodel("Z", "무명")}),
        Model("EMPTY", "준비 중", {}),
    };
}

} // namespace selecttest
