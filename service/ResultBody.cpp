/*
 * Builds the JSON body of the result report from the run's facts and the endpoint. BuildResultBody
 * takes a copy of the endpoint, locks the facts, completes them with an end time and a non-empty
 * identifier, and then fills the members through the helpers here. The facts' mutex stays held
 * until the text is written, so the members describe one consistent state. A caller must not hold
 * that mutex already, since std::mutex cannot be locked twice by one thread.
 */
#include "service/ResultBody.h"

#include "service/ServiceEndpoint.h"
#include "service/UpdateFacts.h"
#include "service/UrlEncode.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>
#include <mutex>

namespace service {

namespace {
const char* const kUnknownVersion = "알 수 없음.";
}

std::string WriteStyledJson(const Json::Value& value) {
    Json::StyledWriter writer;
    return writer.write(value);
}

std::string LocalTimeText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

int32_t UpdateIdToInt(std::string_view text) {
    size_t i = 0;
    // The cast matters for bytes above 127, as in UTF-8 text: std::isspace and std::isdigit are
    // undefined for negative values other than EOF.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return 0;
    int64_t value = 0;
    // The negative range reaches one further: "-2147483648" is accepted, while "2147483648" gives
    // 0.
    const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0);
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Testing after each digit stops the loop long before the 64-bit value could overflow,
        // however long the number is. Text after the digits is ignored: " -12ab" gives -12.
        if (value > limit)
            return 0;
    }
    return static_cast<int32_t>(negative ? -value : value);
}

std::string OldVersionText(const std::string& version, const char* fallback) {
    // The fallback is returned as it is; a real version is percent-encoded, unlike the "firmware"
    // and "map" members of the report.
    if (version.empty() || version == kUnknownVersion)
        return fallback;
    return UrlEncode(ToUtf8(version));
}

std::string BuildResultBody(int result, const std::string& message) {
    const ServiceEndpoint endpoint = CurrentServiceEndpoint();
    UpdateFacts& state = Facts();
    std::lock_guard lock(state.mutex); // the versions, codes and times other steps write
    // The "0" stays in the shared facts after the report, so later readers see it instead of an
    // empty identifier.
    if (state.latest.updateId.empty())
        state.latest.updateId = "0";
    // Each build overwrites the end time, so a report that is to be sent again must reuse its
    // finished body, not be built anew.
    state.updateEndTime = LocalTimeText();

    Json::Value root(Json::objectValue);
    root["app"] = state.latest.app;
    root["client_version"] = std::to_string(endpoint.programVersion);
    root["end"] = state.updateEndTime;
    root["firmware"] = state.latest.firmware;
    root["map"] = state.latest.map;
    root["message"] = message;
    root["model"] = state.selectedModelCode;
    root["old_firmware"] = OldVersionText(state.oldFirmwareVersion, "0.0.0.0.0.0");
    root["old_map"] = OldVersionText(state.oldMapVersion, "0.0");
    root["result"] = result;
    root["start"] = state.updateStartTime;
    root["submodel"] = state.selectedSubmodelCode;
    // "update_id" and "result" go out as JSON numbers, "client_version" as a string.
    root["update_id"] = UpdateIdToInt(state.latest.updateId);
    root["uuid"] = endpoint.installationId;
    return WriteStyledJson(root);
}

} // namespace service
