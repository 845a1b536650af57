/*
 * Reads the update identifier and the three version texts out of the latest-version answer.
 * ParseLatestVersion hands the parsed root to IdText before it looks at the parse result, so the
 * identifier is replaced on every path. The version members are first read into local copies and
 * stored together once all three have passed, so a rejected answer leaves the old versions in
 * place.
 */
#include "service/LatestVersionAnswer.h"

#include "platform/Text.h"
#include "service/JsonAnswer.h"

namespace service {
namespace {

std::string IdText(const Json::Value& root) {
    if (!root.isObject())
        return {};
    // On a const value a missing "id" yields JsonCpp's null value, which matches none of the tests
    // below and ends as empty text. The object check must come first, because a lookup by name in
    // an array or a number raises an error.
    const Json::Value* id = &root["id"];
    if (id->isString())
        return id->asString();
    if (id->isInt64())
        return std::to_string(id->asInt64());
    // Reached by integers above the signed 64-bit maximum, such as 9223372036854775808.
    if (id->isUInt64())
        return std::to_string(id->asUInt64());
    return {};
}

} // namespace

bool ParseLatestVersion(const std::string& answer, LatestVersionInfo& info) {
    Json::Value root;
    bool json = ParseJson(answer, root);
    info.updateId = IdText(root);
    if (!json)
        return true;
    if (!root.isObject())
        return false;

    // Starting from the present values means an absent or null member writes the old text back.
    std::string firmware = info.firmware, map = info.map, appVersion = info.app;
    if (ReadStringMember(root, "firmware", firmware) == MemberRead::kWrongType)
        return false;
    if (ReadStringMember(root, "map", map) == MemberRead::kWrongType)
        return false;
    if (ReadStringMember(root, "app", appVersion) == MemberRead::kWrongType)
        return false;
    // The limit is 49 bytes: 17 Hangul syllables of 3 bytes each (51 bytes) become 16 syllables
    // (48 bytes), not a text with a split character.
    info.firmware = platform::CutAtCharBoundary(firmware, kVersionFieldBytes - 1);
    info.map = platform::CutAtCharBoundary(map, kVersionFieldBytes - 1);
    info.app = platform::CutAtCharBoundary(appVersion, kVersionFieldBytes - 1);
    return true;
}

} // namespace service
