/*
 * Keeps the one current vehicle selection behind a mutex and makes new ones from catalogue rows.
 * The automatic and the confirmed choice both look up their rows inside Catalogue().Read, copy
 * them into a VehicleSelection, and call SetSelection only after the catalogue's lock is released.
 * SetSelection also passes the two codes on to the service facts. PreSelect goes the other way,
 * from the stored codes back to row numbers.
 */
#include "workflow/VehicleSelection.h"

#include "app/AppState.h"
#include "base/DebugLog.h"
#include "media/MediumRecordsRead.h"
#include "service/ResultBody.h"
#include "service/UpdateFacts.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleFolderName.h"

#include <mutex>

namespace workflow {
namespace {

std::mutex g_mutex;
VehicleSelection g_selection;

} // namespace

VehicleSelection CurrentSelection() {
    std::lock_guard lock(g_mutex);
    return g_selection;
}

void SetSelection(const VehicleSelection& selection) {
    {
        // The inner block releases g_mutex before the facts' mutex is taken, so the two are never
        // held together here and no lock order arises between them.
        std::lock_guard lock(g_mutex);
        g_selection = selection;
    }
    service::UpdateFacts& facts = service::Facts();
    std::lock_guard lock(facts.mutex); // the selection's codes for the report
    facts.selectedModelCode = selection.modelCode;
    facts.selectedSubmodelCode = selection.submodelCode;
}

VehicleSelection SelectionFromRows(const ModelEntry& model, const SubmodelEntry& submodel) {
    VehicleSelection s;
    s.modelCode = model.code;
    s.modelName = model.name;
    s.submodelCode = submodel.code;
    s.submodelName = submodel.name;
    s.year = submodel.year;
    s.generation = submodel.generation;
    s.folderName = MakeVehicleFolderName(submodel.description);
    return s;
}

// With model codes A, B, B and a wanted submodel that only the second B has, the result is model 1
// and submodel −1, because the outer loop ends at the first B.
RowIndex MatchMediumCodes(const std::vector<ModelEntry>& models, const std::string& modelCode,
                          const std::string& submodelCode) {
    RowIndex index;
    for (size_t m = 0; m < models.size(); ++m) {
        if (models[m].code != modelCode)
            continue;
        index.model = static_cast<int>(m);
        const std::vector<SubmodelEntry>& subs = models[m].submodels;
        for (size_t s = 0; s < subs.size(); ++s) {
            if (subs[s].code == submodelCode) {
                index.submodel = static_cast<int>(s);
                break;
            }
        }
        break;
    }
    return index;
}

bool AutoSelectFromMedium() {
    std::string modelCode, submodelCode;
    {
        // The codes are copied out so that the records' mutex is free again before the catalogue's
        // lock is taken.
        media::MediumRecordsRead& state = media::RecordsRead();
        std::lock_guard lock(state.mutex); // the medium's records
        modelCode = state.modelCode;
        submodelCode = state.submodelCode;
    }
    std::optional<VehicleSelection> chosen;
    Catalogue().Read([&](const std::vector<ModelEntry>& models) {
        RowIndex index = MatchMediumCodes(models, modelCode, submodelCode);
        // Both rows are required: a known model with an unknown submodel chooses nothing, and the
        // earlier selection stays in place.
        if (index.model >= 0 && index.submodel >= 0)
            chosen = SelectionFromRows(models[index.model], models[index.model].submodels[index.submodel]);
    });
    if (!chosen)
        return false;
    SetSelection(*chosen);
    UI_DebugLog("%s[%d]", chosen->folderName.c_str(), __LINE__);
    return true;
}

int ConfirmSelection(int modelRow, int submodelRow) {
    std::optional<VehicleSelection> chosen;
    Catalogue().Read([&](const std::vector<ModelEntry>& models) {
        // The sign is tested before the cast, and returning from the lambda leaves chosen empty,
        // which becomes the result 0 below.
        if (modelRow < 0 || static_cast<size_t>(modelRow) >= models.size())
            return;
        const ModelEntry& model = models[modelRow];
        if (submodelRow < 0 || static_cast<size_t>(submodelRow) >= model.submodels.size())
            return;
        chosen = SelectionFromRows(model, model.submodels[submodelRow]);
    });
    if (!chosen)
        return 0;
    SetSelection(*chosen);
    service::UpdateFacts& facts = service::Facts();
    // SetSelection locks this same mutex, so it is taken only after that call has returned.
    std::lock_guard lock(facts.mutex); // the update start time
    facts.updateStartTime = service::LocalTimeText();
    return 1;
}

RowIndex PreSelect() {
    VehicleSelection current = CurrentSelection();
    RowIndex index;
    Catalogue().Read([&](const std::vector<ModelEntry>& models) {
        // Row numbers are looked up afresh from the codes, so they fit the rows the catalogue
        // holds now, even if their order has changed.
        index = MatchMediumCodes(models, current.modelCode, current.submodelCode);
    });
    return index;
}

} // namespace workflow
