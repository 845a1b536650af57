/*
 * Keeps the rows and selections of two dependent lists consistent. Fill replaces the models and
 * looks for a matching row, while SelectModel and Wheel move the selection later. Whenever a model
 * row is set, ListSubmodels rebuilds the submodel rows, so a submodel index belongs to the
 * selected model. The text vectors run parallel to the entries, so one index serves both, and −1
 * stands for no row.
 */
#include "screens/select/CarSelectLists.h"

#include "base/DebugLog.h"

namespace screens {
namespace {

bool InRange(int row, size_t size) {
    return row >= 0 && static_cast<size_t>(row) < size;
}

std::string ModelRowText(const workflow::ModelEntry& model) {
    return model.name + " (" + model.code + ")";
}

// One step from `row` within `count` rows, held at both ends; none selected starts at the top.
int StepRow(int row, int count, int step) {
    if (count <= 0)
        return -1;
    if (row < 0)
        return 0;
    const int next = row + step;
    // With 5 rows, row 4 plus 1 gives 5 and is held at 4; row 0 minus 1 gives −1 and is held at 0.
    return next < 0 ? 0 : (next >= count ? count - 1 : next);
}

} // namespace

int CarSelectLists::Fill(std::vector<workflow::ModelEntry> models, const ModelMatch& match) {
    // Replaces the entries, so pointers obtained earlier from SelectedModel or PictureSubmodel are
    // no longer valid.
    m_models = std::move(models);
    m_modelTexts.clear();
    m_submodelTexts.clear();
    m_modelRow = -1;
    m_submodelRow = -1;
    m_recordValid = false;
    const bool compare = match.against != ModelMatch::Against::Nothing && !match.code.empty();
    for (size_t i = 0; i < m_models.size(); ++i) {
        m_modelTexts.push_back(ModelRowText(m_models[i]));
        // Only the first equal row counts: a model listed twice must not move the choice, and a
        // later row that differs must not undo the flag of the row that matched.
        if (!compare || m_modelRow >= 0 || m_models[i].code != match.code)
            continue;
        m_modelRow = static_cast<int>(i);
        base::LogBoth("이동식 저장매체에 있는 차량정보가 리스트에 존재함. %s 자동 선택!",
                      m_modelTexts.back().c_str());
    }
    if (m_modelRow < 0)
        return -1;
    // Must come before ListSubmodels, which clears the flag again when the matched model has no
    // submodels.
    m_recordValid = match.against == ModelMatch::Against::MediumCode || match.mediumHasFirmware;
    ListSubmodels();
    return m_modelRow;
}

void CarSelectLists::SelectModel(int row) {
    m_modelRow = InRange(row, m_models.size()) ? row : -1;
    ListSubmodels();
}

void CarSelectLists::SelectSubmodel(int row) {
    m_submodelRow = InRange(row, m_submodelTexts.size()) ? row : -1;
}

// Without a selected model the record flag stays as it was; only a selected model with no
// submodels clears it.
void CarSelectLists::ListSubmodels() {
    m_submodelTexts.clear();
    m_submodelRow = -1;
    const workflow::ModelEntry* model = SelectedModel();
    if (model == nullptr)
        return;
    for (const workflow::SubmodelEntry& submodel : model->submodels)
        m_submodelTexts.push_back(submodel.name);
    if (m_submodelTexts.empty()) {
        m_recordValid = false;
        return;
    }
    m_submodelRow = static_cast<int>(m_submodelTexts.size()) - 1;
}

bool CarSelectLists::Wheel(int delta) {
    if (delta == 0)
        return false;
    const int step = delta < 0 ? 1 : -1;
    // ListSubmodels selects a row whenever there is one, so the wheel reaches the models only when
    // the submodel list is empty or its row was deselected.
    if (m_submodelRow >= 0) {
        const int next = StepRow(m_submodelRow, static_cast<int>(m_submodelTexts.size()), step);
        if (next == m_submodelRow)
            return false;
        m_submodelRow = next;
        return true;
    }
    // With no model selected, either direction lands on row 0. An empty list gives −1, which
    // equals the current row, so nothing moves.
    const int next = StepRow(m_modelRow, static_cast<int>(m_models.size()), step);
    if (next == m_modelRow)
        return false;
    SelectModel(next);
    return true;
}

const workflow::ModelEntry* CarSelectLists::SelectedModel() const {
    return InRange(m_modelRow, m_models.size()) ? &m_models[static_cast<size_t>(m_modelRow)] : nullptr;
}

const workflow::SubmodelEntry* CarSelectLists::PictureSubmodel() const {
    const workflow::ModelEntry* model = SelectedModel();
    if (model == nullptr || model->submodels.empty())
        return nullptr;
    // Row 0 exists as the fallback because an empty submodel list has already returned.
    const size_t row =
        InRange(m_submodelRow, model->submodels.size()) ? static_cast<size_t>(m_submodelRow) : 0;
    return &model->submodels[row];
}

int BuiltInVehiclePicture(const std::string& modelRowText) {
    static const struct {
        const char* mark;
        int picture;
    } kPictures[] = {{"(JQ)", 42}, {"(JW)", 43},    {"(JX)", 39},
                     {"(JZ)", 40}, {"(ALDER)", 38}, {"(BIRCH)", 34}};
    // Table order decides, not the position in the text. The brackets are part of the mark: "A
    // (JX)" gives 39, while "JX" alone gives 0.
    for (const auto& p : kPictures) {
        if (modelRowText.find(p.mark) != std::string::npos)
            return p.picture;
    }
    return 0;
}

} // namespace screens
