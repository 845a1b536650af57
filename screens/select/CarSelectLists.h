#pragma once
// The two lists of the vehicle selection screen as plain rows: the catalogue's models ("name
// (code)") and the submodels of the selected model, which row of each is selected, and the
// vehicle-record-valid flag that tells the screen whether the medium's vehicle record named a
// listed model. The screen mirrors these rows into its UILISTs; keeping the rules here lets them
// be tested without a screen.
#include <string>
#include <vector>

#include "workflow/ModelEntry.h"

namespace screens {

// What the model rows are compared with while the list is filled.
struct ModelMatch {
    enum class Against { Nothing, MediumCode, Selection };
    Against against = Against::Nothing;
    std::string code;               // the medium's model code, or the current selection's
    bool mediumHasFirmware = false; // RecordsRead().firmwareVersion is not empty
};

class CarSelectLists {
  public:
    // Fills the model rows in catalogue order. The first row whose code equals match.code is
    // selected (an empty code matches nothing), its submodels are listed with the last one
    // selected, and the flag is set; a comparison against the selection leaves the flag clear
    // when the medium has no firmware version. Without a match nothing is selected and the flag
    // is clear. Returns the selected model row or −1.
    int Fill(std::vector<workflow::ModelEntry> models, const ModelMatch& match);

    // A model row chosen by the user (or −1): its submodels are listed, the last one selected;
    // an empty submodel list clears the flag. Out-of-range rows select nothing.
    void SelectModel(int row);
    // A submodel row chosen (−1 or out of range: none).
    void SelectSubmodel(int row);
    // The mouse wheel: delta < 0 (turned towards the user) moves one row down, > 0 one row up,
    // in the submodel list when a submodel is selected, else in the model list; never past
    // either end. Returns true when a selection moved.
    bool Wheel(int delta);

    bool RecordValid() const { return m_recordValid; }
    void ClearRecordValid() { m_recordValid = false; }

    int ModelRow() const { return m_modelRow; }
    int SubmodelRow() const { return m_submodelRow; }
    const std::vector<std::string>& ModelTexts() const { return m_modelTexts; }
    const std::vector<std::string>& SubmodelTexts() const { return m_submodelTexts; }
    // The selected model row, or null.
    const workflow::ModelEntry* SelectedModel() const;
    // The submodel whose picture the screen shows: the selected one, else the first of the
    // selected model; null when there is none.
    const workflow::SubmodelEntry* PictureSubmodel() const;

  private:
    void ListSubmodels();

    std::vector<workflow::ModelEntry> m_models;
    std::vector<std::string> m_modelTexts;
    std::vector<std::string> m_submodelTexts;
    int m_modelRow = -1;
    int m_submodelRow = -1;
    bool m_recordValid = false;
};

// The skin's built-in vehicle picture for a model row's text: the first of "(JQ)" 42, "(JW)" 43,
// "(JX)" 39, "(JZ)" 40, "(ALDER)" 38, "(BIRCH)" 34 found in it; 0 when none is.
int BuiltInVehiclePicture(const std::string& modelRowText);

} // namespace screens
