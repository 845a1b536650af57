#pragma once
// The current vehicle choice and the operations that make it: the automatic selection from the
// medium's codes, confirming a choice of the selection screen, and finding the rows of the current
// choice again. Reached through CurrentSelection() / SetSelection(); the codes are mirrored into
// service::Facts() for the result report.
#include "workflow/ModelEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace workflow {

struct VehicleSelection {
    std::string modelCode; // 128-byte fields, as the catalogue rows
    std::string modelName;
    std::string submodelCode;
    std::string submodelName;
    std::string year; // 32 bytes
    int32_t generation = 0;
    std::string folderName; // MakeVehicleFolderName of the submodel's description

    bool IsEmpty() const { return modelCode.empty() && submodelCode.empty(); }
};

VehicleSelection CurrentSelection();
void SetSelection(const VehicleSelection& selection);

// The selection made from one model row and one of its submodel rows.
VehicleSelection SelectionFromRows(const ModelEntry& model, const SubmodelEntry& submodel);

struct RowIndex {
    int model = -1;
    int submodel = -1;
};

// The first model whose code equals modelCode exactly and, within it, the first submodel whose
// code equals submodelCode. The search ends at the first matching model whether or not a
// submodel matched (submodel stays −1 then). model is −1 when no model matched.
RowIndex MatchMediumCodes(const std::vector<ModelEntry>& models, const std::string& modelCode,
                          const std::string& submodelCode);

// Automatic selection from the medium's codes (RecordsRead().modelCode, submodelCode),
// called by the medium's record reader: when both rows are found, sets the selection (logging the
// folder name) and returns true; the caller sets the main screen's selected-from-medium mark.
bool AutoSelectFromMedium();

// Confirming the selection screen's rows: 1 when both indexes are valid (the selection and the
// update start time are set), else 0 (the caller shows "차종/모델을 선택해주세요.").
int ConfirmSelection(int modelRow, int submodelRow);

// The rows whose codes equal the current selection's (pre-selection when the selection screen is
// entered again from the update screen).
RowIndex PreSelect();

} // namespace workflow
