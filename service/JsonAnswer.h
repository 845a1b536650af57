#pragma once
// Parsing a service answer with JsonCpp without letting its exceptions out. A member is read only
// when present and not null; a member of another JSON type than expected makes the read fail.
#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// False when the text is not JSON; out is then null.
bool ParseJson(std::string_view text, Json::Value& out);

enum class MemberRead { kAbsent, kOk, kWrongType };

// Strings: a JSON string only.
MemberRead ReadStringMember(const Json::Value& object, const char* name, std::string& out);
// Integers: a JSON integer within the target's range only.
MemberRead ReadIntMember(const Json::Value& object, const char* name, int32_t& out);
MemberRead ReadUIntMember(const Json::Value& object, const char* name, uint32_t& out);

// True when the object holds every named member (present, any type, null included).
bool HasMembers(const Json::Value& object, std::initializer_list<const char*> names);

} // namespace service
