// Parsing the model list into catalogue rows: the skipping rules, the field cuts, the pictures,
// the stop request; the vehicle folder name and where its files go; matching and confirming a
// selection.
#include "app/AppState.h"
#include "app/Settings.h"
#include "media/MediumRecordsRead.h"
#include "service/UpdateFacts.h"
#include "tests/service/TestServer.h"
#include "workflow/DownloadLocation.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleFolderName.h"
#include "workflow/VehicleSelection.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using workflow::ModelEntry;
using workflow::ParseModelList;

// Feeds hand-written model lists to ParseModelList and follows the rows onward: into the shared
// catalogue, through matching or confirming a selection, and out as a folder name and a download
// location. Sub builds one complete submodel, with any extra members placed before its closing
// brace. The parsing tests look at the returned rows directly, while the Selection fixture loads
// the same three models into the catalogue before each test and resets the selection, which is
// kept outside the fixture.
std::string Sub(const std::string& code, const std::string& extra = "") {
    return R"({"submodel":")" + code +
           R"(","name":"N","year":"2024","generation":2,"description":"D","image_url":"http://x/p.png")" +
           extra + "}";
}

TEST(CatalogueParse, ElementsLackingMembersOrOfWrongTypeAreSkipped) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::pair<std::string, size_t>> models; // code, submodel count
    };
    // A faulty element is dropped alone and reading goes on with the next. A model lacking its
    // name or its submodels member, or with a code that is not text, goes as a whole; a faulty
    // submodel goes but leaves its model with a smaller count. Submodels of the wrong type count
    // as an empty list, so that model stays with 0. An answer that is not an object with a models
    // array gives no rows.
    std::vector<Case> cases = {
        {.name = "complete",
         .answer = R"({"models":[{"model":"A","name":"a","submodels":[)" + Sub("1") + "," + Sub("2") + "]}]}",
         .models = {{"A", 2}}},
        {.name = "model without name",
         .answer = R"({"models":[{"model":"A","submodels":[]},{"model":"B","name":"b","submodels":[]}]})",
         .models = {{"B", 0}}},
        {.name = "model without submodels",
         .answer = R"({"models":[{"model":"A","name":"a"}]})",
         .models = {}},
        {.name = "submodels without image_url",
         .answer =
             R"({"models":[{"model":"A","name":"a","submodels":[{"submodel":"1","name":"N","year":"1","generation":1,"description":"D"}]}]})",
         .models = {{"A", 0}}},
        {.name = "generation as text",
         .answer = R"({"models":[{"model":"A","name":"a","submodels":[)" +
                   Sub("1").replace(Sub("1").find("\"generation\":2"), 14, "\"generation\":\"2\"") + "]}]}",
         .models = {{"A", 0}}},
        {.name = "model code as number",
         .answer =
             R"({"models":[{"model":5,"name":"a","submodels":[]},{"model":"B","name":"b","submodels":[]}]})",
         .models = {{"B", 0}}},
        {.name = "submodels not an array",
         .answer = R"({"models":[{"model":"A","name":"a","submodels":{}}]})",
         .models = {{"A", 0}}},
        {.name = "elements that are not objects",
         .answer = R"({"models":[1,"x",null,[],{"model":"A","name":"a","submodels":[7,null]}]})",
         .models = {{"A", 0}}},
        {.name = "models not an array", .answer = R"({"models":{"model":"A"}})", .models = {}},
        {.name = "not JSON", .answer = "<html>oops</html>", .models = {}},
        {.name = "top level array", .answer = R"([{"models":[]}])", .models = {}},
        {.name = "empty", .answer = "", .models = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ModelEntry> models = ParseModelList(c.answer);
        // The rows are reduced to code and submodel count, so one comparison checks which elements
        // survived and in what order.
        std::vector<std::pair<std::string, size_t>> got;
        for (const ModelEntry& m : models)
            got.emplace_back(m.code, m.submodels.size());
        EXPECT_EQ(got, c.models);
    }
}

TEST(CatalogueParse, TextsAreCutToTheirFieldsAtCharacterBoundaries) {
    std::string korean;
    for (int i = 0; i < 60; ++i)
        korean += "가"; // 180 bytes
    // Each text is longer than its field: 300 bytes of model code, 180 of each name, 40 of year,
    // 600 of description and of picture address.
    std::string answer = R"({"models":[{"model":")" + std::string(300, 'M') + R"(","name":")" + korean +
                         R"(","submodels":[{"submodel":"S","name":")" + korean + R"(","year":")" +
                         std::string(40, '9') + R"(","generation":-3,"description":")" +
                         std::string(600, 'd') + R"(","image_url":")" + std::string(600, 'u') + R"("}]}]})";
    std::vector<ModelEntry> models = ParseModelList(answer);
    ASSERT_EQ(models.size(), 1u);
    // The limits count bytes: 127 for the model code and the names, 31 for the year, 511 for the
    // description and the picture address. One-byte letters fill a limit exactly, while the Korean
    // names stop at 126 because a 43rd character would need bytes 127 to 129.
    EXPECT_EQ(models[0].code, std::string(127, 'M'));
    EXPECT_EQ(models[0].name, korean.substr(0, 126)); // 42 whole characters fit in 127 bytes
    const workflow::SubmodelEntry& s = models[0].submodels.at(0);
    EXPECT_EQ(s.name, korean.substr(0, 126));
    EXPECT_EQ(s.year, std::string(31, '9'));
    // The generation is a number and is taken as it comes, negative values included.
    EXPECT_EQ(s.generation, -3);
    EXPECT_EQ(s.description, std::string(511, 'd'));
    EXPECT_EQ(s.imageUrl, std::string(511, 'u'));
}

TEST(CatalogueParse, PicturesAreFetchedAndDecodedWhenTheyAre) {
    std::string answer = R"({"models":[{"model":"A","name":"a","submodels":[)" + Sub("png") + "," +
                         Sub("junk") + "," + Sub("none") + "]}]}";
    std::vector<std::string> asked;
    // Answers by call order: a real PNG first, then five bytes that begin like a bitmap but do not
    // decode, then nothing at all.
    workflow::PictureFetcher fetch = [&](const std::string& url) -> std::optional<std::vector<uint8_t>> {
        asked.push_back(url);
        if (asked.size() == 1)
            return testsupport::kTinyPng;
        if (asked.size() == 2)
            return std::vector<uint8_t>{'B', 'M', 1, 2, 3};
        return std::nullopt;
    };
    std::vector<ModelEntry> models = ParseModelList(answer, fetch);
    // A picture that fails to arrive or to decode does not cost the submodel its row.
    ASSERT_EQ(models.at(0).submodels.size(), 3u);
    // Sub gives the three submodels the same address, and it is asked for each time; one answer is
    // not reused for the next.
    EXPECT_EQ(asked, std::vector<std::string>(3, "http://x/p.png"));
    EXPECT_TRUE(models[0].submodels[0].image.HasPixels());
    EXPECT_EQ(models[0].submodels[0].image.width, 2);
    EXPECT_FALSE(models[0].submodels[1].image.HasPixels());
    EXPECT_FALSE(models[0].submodels[2].image.HasPixels());
}

TEST(CatalogueParse, StopRequestAbandonsTheRestAfterAnAppendedSubmodel) {
    std::string answer = R"({"models":[{"model":"A","name":"a","submodels":[)" + Sub("1") + "," + Sub("2") +
                         R"(]},{"model":"B","name":"b","submodels":[]}]})";
    std::atomic<bool> stop{false};
    // The stop request arrives while the first submodel is being read. That submodel is still
    // appended and model A is kept with it, but the second submodel and model B are no longer
    // read.
    workflow::PictureFetcher fetch = [&](const std::string&) -> std::optional<std::vector<uint8_t>> {
        stop = true;
        return std::nullopt;
    };
    std::vector<ModelEntry> models = ParseModelList(answer, fetch, &stop);
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].submodels.size(), 1u);
}

TEST(VehicleFolderName, ServerTextBecomesOneSafeFolderName) {
    // Slashes, backslashes, colons, control characters and 0x7f each become one underscore, so
    // "C:\Windows" gives "C__Windows". The names "." and ".." mean directories to the file system,
    // so their dots are replaced too; dots beside other characters stay, as in ".._.._etc". Empty
    // text gives "_", since a folder needs some name, and long text is cut to 127 bytes.
    struct Case {
        std::string description, folder;
    } cases[] = {
        {.description = "ALDER_AL24", .folder = "ALDER_AL24"},
        {.description = "알더 2024", .folder = "알더 2024"},
        {.description = "..", .folder = "__"},
        {.description = ".", .folder = "_"},
        {.description = "", .folder = "_"},
        {.description = "../../etc", .folder = ".._.._etc"},
        {.description = "a\\..\\b", .folder = "a_.._b"},
        {.description = "C:\\Windows", .folder = "C__Windows"},
        {.description = "/abs/path", .folder = "_abs_path"},
        {.description = "tab\there\nnl", .folder = "tab_here_nl"},
        {.description = std::string("del\x7f", 4), .folder = "del_"},
        {.description = "a..b", .folder = "a..b"},
        {.description = std::string(200, 'x'), .folder = std::string(127, 'x')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(workflow::MakeVehicleFolderName(c.description), c.folder) << c.description;
    // 0xff cannot occur in UTF-8. What replaces it is left open here; the checks only require that
    // neither the raw byte nor the slash survives.
    std::string invalid = workflow::MakeVehicleFolderName("a\xff/b");
    EXPECT_EQ(invalid.find('/'), std::string::npos);
    EXPECT_EQ(invalid.find('\xff'), std::string::npos);
}

class Selection : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        // Row 0 is "Model A" with A1 and A2, row 1 is "Second A" with A2 again, and row 2 is
        // "Model B" with B1. The repeated code A lets the tests tell a search by code from a row
        // number. The additional member "x" in row 0 is ignored by the parser.
        std::string answer = R"({"models":[
            {"model":"A","name":"Model A","submodels":[)" +
                             Sub("A1") + "," + Sub("A2", R"(,"x":1)") + R"(]},
            {"model":"A","name":"Second A","submodels":[)" +
                             Sub("A2") + R"(]},
            {"model":"B","name":"Model B","submodels":[{"submodel":"B1","name":"비","year":"2023","generation":1,
             "description":"../B one","image_url":""}]}]})";
        workflow::Catalogue().Assign(ParseModelList(answer));
        // TearDown clears the catalogue but not the selection, so a choice left by an earlier test
        // is removed here.
        workflow::SetSelection({});
    }
    void TearDown() override { workflow::Catalogue().Clear(); }
    testsupport::TempFolder m_folder{"mirevo-selection"};
    const std::filesystem::path m_temp = m_folder.Path();
};

TEST_F(Selection, MediumCodesMatchTheFirstModelOnly) {
    // A2 exists in rows 0 and 1, and row 0 wins. An unknown submodel such as "ZZ" still reports
    // its model's row, with -1 for the submodel. An unknown model gives -1 for both, even though a
    // submodel A1 exists under another model.
    struct Case {
        std::string model, submodel;
        int modelRow, submodelRow;
    } cases[] = {
        {.model = "A", .submodel = "A2", .modelRow = 0, .submodelRow = 1},
        {.model = "A", .submodel = "A1", .modelRow = 0, .submodelRow = 0},
        {.model = "A", .submodel = "", .modelRow = 0, .submodelRow = -1},
        {.model = "A", .submodel = "ZZ", .modelRow = 0, .submodelRow = -1},
        {.model = "B", .submodel = "B1", .modelRow = 2, .submodelRow = 0},
        {.model = "C", .submodel = "A1", .modelRow = -1, .submodelRow = -1},
        {.model = "", .submodel = "", .modelRow = -1, .submodelRow = -1},
    };
    // Taken once, so the row numbers in all cases refer to the same list.
    std::vector<ModelEntry> rows = workflow::Catalogue().Rows();
    for (const Case& c : cases) {
        workflow::RowIndex index = workflow::MatchMediumCodes(rows, c.model, c.submodel);
        EXPECT_EQ(index.model, c.modelRow) << c.model << "/" << c.submodel;
        EXPECT_EQ(index.submodel, c.submodelRow) << c.model << "/" << c.submodel;
    }
}

TEST_F(Selection, AutomaticSelectionNeedsBothCodes) {
    media::RecordsRead().modelCode = "A";
    media::RecordsRead().submodelCode = "";
    // A model code alone is not enough: the call fails and leaves the selection empty, without
    // choosing a first submodel on its own.
    EXPECT_FALSE(workflow::AutoSelectFromMedium());
    EXPECT_TRUE(workflow::CurrentSelection().IsEmpty());

    media::RecordsRead().submodelCode = "B1";
    media::RecordsRead().modelCode = "B";
    ASSERT_TRUE(workflow::AutoSelectFromMedium());
    workflow::VehicleSelection s = workflow::CurrentSelection();
    EXPECT_EQ(s.modelName, "Model B");
    EXPECT_EQ(s.submodelName, "비");
    // Comes from the description "../B one": the slash turned into an underscore and the dots
    // stayed.
    EXPECT_EQ(s.folderName, ".._B one");
    // A successful selection is also written to the service facts, so the two places have to stay
    // in step.
    EXPECT_EQ(service::Facts().selectedModelCode, "B");
    EXPECT_EQ(service::Facts().selectedSubmodelCode, "B1");
}

TEST_F(Selection, ConfirmingNeedsValidRowsAndRecordsTheStartTime) {
    // Cleared first, so that finding it empty below proves the refused calls wrote no time.
    service::Facts().updateStartTime.clear();
    // Each refused call breaks one bound: a model row below 0, submodel row 2 where row 0 has just
    // 0 and 1, and model row 3 where the last one is 2.
    EXPECT_EQ(workflow::ConfirmSelection(-1, 0), 0);
    EXPECT_EQ(workflow::ConfirmSelection(0, 2), 0);
    EXPECT_EQ(workflow::ConfirmSelection(3, 0), 0);
    EXPECT_TRUE(service::Facts().updateStartTime.empty());

    // Confirming goes by row number, so the second model with code A can be chosen, which a search
    // by code would not reach.
    EXPECT_EQ(workflow::ConfirmSelection(1, 0), 1);
    workflow::VehicleSelection s = workflow::CurrentSelection();
    EXPECT_EQ(s.modelName, "Second A");
    EXPECT_EQ(s.submodelCode, "A2");
    EXPECT_EQ(s.year, "2024");
    EXPECT_EQ(s.generation, 2);
    // The folder name is made from the description, which Sub sets to "D", and not from the model
    // or submodel name.
    EXPECT_EQ(s.folderName, "D");
    EXPECT_TRUE(
        std::regex_match(service::Facts().updateStartTime, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

    // Pre-selection finds the rows by code: the first model "A" holds "A2" too.
    workflow::RowIndex index = workflow::PreSelect();
    // Row 1 was confirmed but row 0 comes back, so a row number does not survive the round trip
    // when two models share a code.
    EXPECT_EQ(index.model, 0);
    EXPECT_EQ(index.submodel, 1);
}

// The server's description reaches the disk only as one folder directly inside the download folder.
TEST_F(Selection, DownloadLocationKeepsTheVehicleFolderInsideTheDownloadFolder) {
    // The settings live outside the fixture, so the test sets the path it compares with.
    app::AppSettings().downloadPath = "D:\\Download";
    media::RecordsRead().modelCode = "B";
    media::RecordsRead().submodelCode = "B1";
    ASSERT_TRUE(workflow::AutoSelectFromMedium()); // description "../B one"
    // The folder is the configured path unchanged, and the vehicle name is joined to it with one
    // backslash.
    const workflow::DownloadLocation location = workflow::CurrentDownloadLocation();
    EXPECT_EQ(location.folder, "D:\\Download");
    EXPECT_EQ(location.vehicleName, ".._B one");
    // The slash was replaced before the join, so the leading dots belong to an ordinary name.
    // Joined as it came, "../B one" would have led to a folder beside D:\Download.
    EXPECT_EQ(location.vehicleFolder, "D:\\Download\\.._B one");
}

} // namespace
