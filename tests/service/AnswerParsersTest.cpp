// Reading the latest-version answer: members, types, cuts, answers that are not usable.
#include "service/LatestVersionAnswer.h"

#include <gtest/gtest.h>

namespace {

app::LatestVersionInfo Previous() {
    return {"5", "FW.old", "MAP.old", "APP.old", ""};
}

TEST(LatestVersionAnswer, MembersAndTheirTypes) {
    struct Case {
        const char* name;
        std::string answer;
        bool ok;
        std::string id, firmware, map, app;
    };
    const std::string longText(80, 'v');
    std::vector<Case> cases = {
        {"all members", R"({"id":7,"firmware":"FW.2","map":"M.2","app":"A.2","status":"x"})", true, "7",
         "FW.2", "M.2", "A.2"},
        {"id as text", R"({"id":"0042"})", true, "0042", "FW.old", "MAP.old", "APP.old"},
        {"null versions keep the old ones", R"({"id":1,"firmware":null})", true, "1", "FW.old", "MAP.old",
         "APP.old"},
        {"no id empties the identifier", R"({"firmware":"FW.3"})", true, "", "FW.3", "MAP.old", "APP.old"},
        {"id of another type", R"({"id":[1],"map":"M.4"})", true, "", "FW.old", "M.4", "APP.old"},
        {"large id", R"({"id":9876543210})", true, "9876543210", "FW.old", "MAP.old", "APP.old"},
        {"not JSON", "<html>", true, "", "FW.old", "MAP.old", "APP.old"},
        {"empty", "", true, "", "FW.old", "MAP.old", "APP.old"},
        {"top level array", R"([{"id":1}])", false, "", "FW.old", "MAP.old", "APP.old"},
        {"version of another type", R"({"id":2,"firmware":3})", false, "2", "FW.old", "MAP.old", "APP.old"},
        {"over-long version", R"({"id":3,"map":")" + longText + R"("})", true, "3", "FW.old",
         longText.substr(0, 49), "APP.old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::LatestVersionInfo info = Previous();
        EXPECT_EQ(service::ParseLatestVersion(c.answer, info), c.ok);
        EXPECT_EQ(info.updateId, c.id);
        EXPECT_EQ(info.firmware, c.firmware);
        EXPECT_EQ(info.map, c.map);
        EXPECT_EQ(info.app, c.app);
    }
}

TEST(LatestVersionAnswer, CutKeepsWholeCharacters) {
    std::string korean;
    for (int i = 0; i < 20; ++i)
        korean += "가"; // 3 bytes each
    app::LatestVersionInfo info;
    ASSERT_TRUE(service::ParseLatestVersion(R"({"id":1,"app":")" + korean + R"("})", info));
    EXPECT_EQ(info.app, korean.substr(0, 48)); // 16 characters; a 17th would need byte 51
}

} // namespace
