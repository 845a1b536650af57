// Reading the latest-version answer: members, types, cuts, answers that are not usable.
#include "service/LatestVersionAnswer.h"

#include <gtest/gtest.h>

namespace {

// Values as an earlier answer would have left them. Each differs from the ones in the answers, so
// a test can tell a kept field from an overwritten one. The identifier starts as "5", and no case
// expects it to survive.
service::LatestVersionInfo Previous() {
    return {"5", "FW.old", "MAP.old", "APP.old", ""};
}

// The identifier and the versions follow different rules. The identifier is replaced in every
// case: a number or a text is taken as text, anything else gives an empty one. A version is
// replaced when the member is a text, and otherwise keeps its old value.
TEST(LatestVersionAnswer, MembersAndTheirTypes) {
    struct Case {
        const char* name;
        std::string answer;
        bool ok;
        std::string id, firmware, map, app;
    };
    // 80 characters are well over the limit; 49 of them are expected to remain, and the cut does
    // not make the answer unusable.
    const std::string longText(80, 'v');
    // ok is false for valid JSON of the wrong shape: an array at the top, or a version that is a
    // number. Text that is not JSON, or no text at all, still gives true with an empty identifier,
    // so callers must look at the identifier too. In the last false case the id is already "2", so
    // a failed call can leave the output partly changed.
    std::vector<Case> cases = {
        {.name = "all members",
         .answer = R"({"id":7,"firmware":"FW.2","map":"M.2","app":"A.2","status":"x"})",
         .ok = true,
         .id = "7",
         .firmware = "FW.2",
         .map = "M.2",
         .app = "A.2"},
        {.name = "id as text",
         .answer = R"({"id":"0042"})",
         .ok = true,
         .id = "0042",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "null versions keep the old ones",
         .answer = R"({"id":1,"firmware":null})",
         .ok = true,
         .id = "1",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "no id empties the identifier",
         .answer = R"({"firmware":"FW.3"})",
         .ok = true,
         .id = "",
         .firmware = "FW.3",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "id of another type",
         .answer = R"({"id":[1],"map":"M.4"})",
         .ok = true,
         .id = "",
         .firmware = "FW.old",
         .map = "M.4",
         .app = "APP.old"},
        {.name = "large id",
         .answer = R"({"id":9876543210})",
         .ok = true,
         .id = "9876543210",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "not JSON",
         .answer = "<html>",
         .ok = true,
         .id = "",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "empty",
         .answer = "",
         .ok = true,
         .id = "",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "top level array",
         .answer = R"([{"id":1}])",
         .ok = false,
         .id = "",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "version of another type",
         .answer = R"({"id":2,"firmware":3})",
         .ok = false,
         .id = "2",
         .firmware = "FW.old",
         .map = "MAP.old",
         .app = "APP.old"},
        {.name = "over-long version",
         .answer = R"({"id":3,"map":")" + longText + R"("})",
         .ok = true,
         .id = "3",
         .firmware = "FW.old",
         .map = longText.substr(0, 49),
         .app = "APP.old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from fresh old values, because the parser changes the structure it is
        // given.
        service::LatestVersionInfo info = Previous();
        EXPECT_EQ(service::ParseLatestVersion(c.answer, info), c.ok);
        EXPECT_EQ(info.updateId, c.id);
        EXPECT_EQ(info.firmware, c.firmware);
        EXPECT_EQ(info.map, c.map);
        EXPECT_EQ(info.app, c.app);
    }
}

// The 20 characters take 60 bytes. A plain cut at 49 would keep one byte of the 17th character, so
// the parser has to step back to 48.
TEST(LatestVersionAnswer, CutKeepsWholeCharacters) {
    std::string korean;
    for (int i = 0; i < 20; ++i)
        korean += "가"; // 3 bytes each
    service::LatestVersionInfo info;
    ASSERT_TRUE(service::ParseLatestVersion(R"({"id":1,"app":")" + korean + R"("})", info));
    EXPECT_EQ(info.app, korean.substr(0, 48)); // 16 characters; a 17th would need byte 51
}

} // namespace
