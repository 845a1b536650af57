#pragma once
// The body of the result report and the helpers it shares with the other calls.
#include <json/json.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace service {

// JsonCpp's styled form: members in byte order of their names, one per line, three-space indent,
// " : " between name and value, a final line feed.
std::string WriteStyledJson(const Json::Value& value);

// The current local time as "%04d-%02d-%02d %02d:%02d:%02d".
std::string LocalTimeText();

// The "update_id" of the report. The identifier's leading decimal number (blanks before it and an
// optional sign allowed, as the C library reads numbers) is used when it fits a signed 32-bit
// integer; a text that does not start with a number, and a number outside that range, give 0, so
// that a malformed identifier reads as "no update" instead of a clamped or wrapped, wrong one.
int32_t UpdateIdToInt(std::string_view text);

// "old_firmware" / "old_map": ToUtf8 then UrlEncode of the medium's version taken at the version
// check; the fallback ("0.0.0.0.0.0" / "0.0") when it is empty or "알 수 없음.".
std::string OldVersionText(const std::string& version, const char* fallback);

// Builds the report's body from the run's facts (UpdateFacts.h) and the endpoint (see ServiceApi.h);
// stores the end time in the facts and sets an empty update identifier to "0" there first.
std::string BuildResultBody(int result, const std::string& message);

} // namespace service
