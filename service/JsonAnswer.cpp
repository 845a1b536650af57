/*
 * Parses JSON text into a jsoncpp tree and reads typed members from it, reporting trouble by
 * return value. A reader tells an absent member from a wrongly typed one and writes its output
 * only on kOk, so the caller's default survives otherwise.
 */
#include "service/JsonAnswer.h"

#include <memory>

namespace service {
namespace {

const Json::Value* Member(const Json::Value& object, const char* name) {
    if (!object.isObject())
        return nullptr;
    // The const operator[] yields a null value for a missing name, so a missing member and an
    // explicit null both count as absent.
    const Json::Value& value = object[name];
    if (value.isNull())
        return nullptr;
    return &value;
}

} // namespace

bool ParseJson(std::string_view text, Json::Value& out) {
    out = Json::Value();
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        // Deeper nesting makes jsoncpp throw, which the catch below turns into false.
        builder["stackLimit"] = 256;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(text.data(), text.data() + text.size(), &out, &errors)) {
            out = Json::Value();
            return false;
        }
        return true;
    } catch (const std::exception&) {
        out = Json::Value();
        return false;
    }
}

MemberRead ReadStringMember(const Json::Value& object, const char* name, std::string& out) {
    const Json::Value* value = Member(object, name);
    if (value == nullptr)
        return MemberRead::kAbsent;
    if (!value->isString())
        return MemberRead::kWrongType;
    out = value->asString();
    return MemberRead::kOk;
}

MemberRead ReadIntMember(const Json::Value& object, const char* name, int32_t& out) {
    const Json::Value* value = Member(object, name);
    if (value == nullptr)
        return MemberRead::kAbsent;
    // isInt checks the value as well: 2147483648 gives kWrongType, while 3.0 passes as 3.
    if (!value->isInt())
        return MemberRead::kWrongType;
    out = value->asInt();
    return MemberRead::kOk;
}

MemberRead ReadUIntMember(const Json::Value& object, const char* name, uint32_t& out) {
    const Json::Value* value = Member(object, name);
    if (value == nullptr)
        return MemberRead::kAbsent;
    if (!value->isUInt())
        return MemberRead::kWrongType;
    out = value->asUInt();
    return MemberRead::kOk;
}

bool HasMembers(const Json::Value& object, std::initializer_list<const char*> names) {
    if (!object.isObject())
        return false;
    for (const char* name : names) {
        // Unlike the readers, isMember counts a member holding null as present.
        if (!object.isMember(name))
            return false;
    }
    return true;
}

} // namespace service
