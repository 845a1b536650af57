// The selection screen's list rules on plain rows: what the model list is compared with, the
// vehicle-record-valid flag, the submodel list with its last row, the wheel and the pictures.
#include <gtest/gtest.h>

#include "CatalogueRows.h"
#include "screens/select/CarSelectLists.h"

namespace {

using screens::CarSelectLists;
using screens::ModelMatch;
using Against = ModelMatch::Against;

// One Fill call and the state it must leave. A row of -1 means nothing is selected.
struct FillCase {
    const char* name;
    Against against;
    const char* code;
    bool mediumHasFirmware;
    int modelRow;
    int submodelRow;
    bool recordValid;
};

// A matched model gets its last submodel selected: ALDER has three, hence row 2. The flag needs a
// matched model with submodels; when the comparison is with the selection, it also needs a
// firmware record on the medium. BIRCH shows both sides: valid by medium code without firmware,
// not valid by selection without it.
TEST(CarSelectLists, FillComparesTheModelRowsAndSetsTheFlag) {
    const FillCase cases[] = {
        {.name = "medium code, first of two equal rows",
         .against = Against::MediumCode,
         .code = "ALDER",
         .mediumHasFirmware = false,
         .modelRow = 0,
         .submodelRow = 2,
         .recordValid = true},
        {.name = "medium code, later row; rows after it differ",
         .against = Against::MediumCode,
         .code = "BIRCH",
         .mediumHasFirmware = false,
         .modelRow = 2,
         .submodelRow = 0,
         .recordValid = true},
        {.name = "selection with a firmware record",
         .against = Against::Selection,
         .code = "BIRCH",
         .mediumHasFirmware = true,
         .modelRow = 2,
         .submodelRow = 0,
         .recordValid = true},
        {.name = "selection, medium without firmware version",
         .against = Against::Selection,
         .code = "BIRCH",
         .mediumHasFirmware = false,
         .modelRow = 2,
         .submodelRow = 0,
         .recordValid = false},
        {.name = "model without submodels",
         .against = Against::MediumCode,
         .code = "EMPTY",
         .mediumHasFirmware = true,
         .modelRow = 4,
         .submodelRow = -1,
         .recordValid = false},
        {.name = "code not in the catalogue",
         .against = Against::MediumCode,
         .code = "JX",
         .mediumHasFirmware = true,
         .modelRow = -1,
         .submodelRow = -1,
         .recordValid = false},
        {.name = "empty code never matches the row without one",
         .against = Against::MediumCode,
         .code = "",
         .mediumHasFirmware = true,
         .modelRow = -1,
         .submodelRow = -1,
         .recordValid = false},
        {.name = "nothing to compare with",
         .against = Against::Nothing,
         .code = "ALDER",
         .mediumHasFirmware = true,
         .modelRow = -1,
         .submodelRow = -1,
         .recordValid = false},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so no row or flag carries over from the one before.
        CarSelectLists lists;
        const int row = lists.Fill(selecttest::SampleCatalogue(), {c.against, c.code, c.mediumHasFirmware});
        EXPECT_EQ(row, c.modelRow);
        EXPECT_EQ(lists.ModelRow(), c.modelRow);
        EXPECT_EQ(lists.SubmodelRow(), c.submodelRow);
        EXPECT_EQ(lists.RecordValid(), c.recordValid);
        // All five models are listed whether or not one matched.
        EXPECT_EQ(lists.ModelTexts().size(), 5u);
    }
}

TEST(CarSelectLists, RowTextsAreNameAndCodeAndTheSubmodelNames) {
    CarSelectLists lists;
    lists.Fill(selecttest::SampleCatalogue(), {Against::MediumCode, "ALDER", true});
    EXPECT_EQ(lists.ModelTexts()[0], "대형 트럭 (ALDER)");
    // A model without a code keeps its empty brackets.
    EXPECT_EQ(lists.ModelTexts()[3], "이름만 ()");
    EXPECT_EQ(lists.SubmodelTexts(), (std::vector<std::string>{"ALDER 카고", "ALDER 윙바디", "ALDER 덤프"}));
}

TEST(CarSelectLists, ChoosingAModelListsItsSubmodelsWithTheLastSelected) {
    CarSelectLists lists;
    lists.Fill(selecttest::SampleCatalogue(), {Against::MediumCode, "BIRCH", false});
    ASSERT_TRUE(lists.RecordValid());
    // Moves from BIRCH to the first ALDER row; the submodel row becomes 2, the last of three,
    // instead of staying at BIRCH's 0.
    lists.SelectModel(0);
    EXPECT_EQ(lists.SubmodelRow(), 2);
    EXPECT_TRUE(lists.RecordValid()); // another model with submodels keeps the flag

    lists.SelectModel(4); // no submodels: nothing selected and the flag goes
    EXPECT_TRUE(lists.SubmodelTexts().empty());
    EXPECT_EQ(lists.SubmodelRow(), -1);
    EXPECT_FALSE(lists.RecordValid());
    EXPECT_EQ(lists.PictureSubmodel(), nullptr);

    // The rows run from 0 to 4. A row outside them clears the selection instead of stopping at the
    // nearest end.
    lists.SelectModel(7); // out of range: no model
    EXPECT_EQ(lists.ModelRow(), -1);
    EXPECT_EQ(lists.SelectedModel(), nullptr);
    EXPECT_TRUE(lists.SubmodelTexts().empty());
}

TEST(CarSelectLists, PictureIsTheSelectedSubmodelsElseTheFirst) {
    CarSelectLists lists;
    lists.Fill(selecttest::SampleCatalogue(), {Against::MediumCode, "ALDER", false});
    ASSERT_NE(lists.PictureSubmodel(), nullptr);
    EXPECT_EQ(lists.PictureSubmodel()->code, "DUMP");
    // Clears only the submodel. The model stays selected, so the picture falls back to its first
    // submodel.
    lists.SelectSubmodel(-1);
    EXPECT_EQ(lists.PictureSubmodel()->code, "STD");
    lists.SelectSubmodel(3); // past the end: none
    EXPECT_EQ(lists.SubmodelRow(), -1);
}

// One wheel turn and the state after it. A negative delta goes down the list to higher rows, a
// positive one up towards row 0, and 0 moves nothing; `moved` is what Wheel must return.
struct WheelStep {
    int delta;
    bool moved;
    int modelRow;
    int submodelRow;
};

// The steps share one object, so each expectation builds on the step before; the trace gives the
// index of the one that failed.
void RunWheel(CarSelectLists& lists, const std::vector<WheelStep>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lists.Wheel(steps[i].delta), steps[i].moved);
        EXPECT_EQ(lists.ModelRow(), steps[i].modelRow);
        EXPECT_EQ(lists.SubmodelRow(), steps[i].submodelRow);
    }
}

TEST(CarSelectLists, WheelMovesTheSubmodelWhenOneIsSelectedNeverPastTheEnds) {
    CarSelectLists lists;
    lists.Fill(selecttest::SampleCatalogue(), {Against::MediumCode, "ALDER", false}); // DUMP, the last
    // From row 2 of 0 to 2: down is refused at the end, two turns up reach 0, a third is refused,
    // one down gives 1. The model row stays 0 throughout, so a refused turn does not spill over
    // into the model list.
    RunWheel(lists, {{-1, false, 0, 2},
                     {+1, true, 0, 1},
                     {+1, true, 0, 0},
                     {+1, false, 0, 0},
                     {-1, true, 0, 1},
                     {0, false, 0, 1}});
}

TEST(CarSelectLists, WheelMovesTheModelWhenNoSubmodelIsSelected) {
    CarSelectLists lists;
    lists.Fill(selecttest::SampleCatalogue(), {Against::Nothing, "", false});
    // Nothing selected: the first step selects the first model (and its last submodel, so the
    // wheel then works in the submodel list).
    RunWheel(lists, {{-1, true, 0, 2}, {-1, false, 0, 2}});

    lists.SelectModel(4); // the last model has no submodels
    // Down is refused on the last row. Up reaches row 3 and selects its last submodel, row 0, so a
    // further turn would work on the submodels again.
    RunWheel(lists, {{-1, false, 4, -1}, {+1, true, 3, 0}});

    lists.SelectModel(0);
    // SelectModel has just selected the last submodel; without clearing it, the wheel would move
    // in the submodel list and not among the models.
    lists.SelectSubmodel(-1);
    RunWheel(lists, {{+1, false, 0, -1}, {-1, true, 1, 0}});
}

// The code counts only inside brackets: "JQ 없음 (XY)" gives 0, the answer for no match. When two
// codes are present their order in the text does not decide: "(JW) 와 (JQ)" gives 42, the picture
// of JQ, though JW stands first.
TEST(CarSelectLists, BuiltInPictureByTheModelRowText) {
    const struct {
        const char* text;
        int picture;
    } cases[] = {
        {.text = "버스 (JQ)", .picture = 42},
        {.text = "밴 (JW)", .picture = 43},
        {.text = "트랙터 (JX)", .picture = 39},
        {.text = "트랙터 (JZ)", .picture = 40},
        {.text = "대형 트럭 (ALDER)", .picture = 38},
        {.text = "중형 (BIRCH)", .picture = 34},
        {.text = "JQ 없음 (XY)", .picture = 0},
        {.text = "(JW) 와 (JQ)", .picture = 42},
        {.text = "", .picture = 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(screens::BuiltInVehiclePicture(c.text), c.picture);
    }
}

} // namespace
