#pragma once
// JSON output of the commands: one line, UTF-8 text kept as it is; bytes that are not UTF-8 (a
// record or a name may hold any) become U+FFFD, so that every line is valid JSON.
#include <json/json.h>

#include <string>

namespace cli {

std::string JsonLine(const Json::Value& value);

} // namespace cli
