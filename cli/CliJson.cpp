#include "cli/CliJson.h"

#include "platform/Text.h"

namespace cli {

namespace {

// Names and records read from a medium or a server may hold any bytes; a JSON line holds UTF-8.
Json::Value WithValidText(const Json::Value& value) {
    if (value.isString())
        return platform::ValidUtf8(value.asString());
    if (value.isArray()) {
        Json::Value out(Json::arrayValue);
        for (const Json::Value& item : value)
            out.append(WithValidText(item));
        return out;
    }
    if (value.isObject()) {
        Json::Value out(Json::objectValue);
        for (const std::string& name : value.getMemberNames())
            out[platform::ValidUtf8(name)] = WithValidText(value[name]);
        return out;
    }
    return value;
}

} // namespace

std::string JsonLine(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, WithValidText(value)) + "\n";
}

} // namespace cli
