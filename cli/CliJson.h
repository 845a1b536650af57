#pragma once
// JSON output of the commands: one line, UTF-8 text kept as it is.
#include <json/json.h>

#include <string>

namespace cli {

std::string JsonLine(const Json::Value& value);

} // namespace cli
