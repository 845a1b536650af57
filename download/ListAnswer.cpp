#include "download/ListAnswer.h"

#include "base/PathRules.h"
#include "service/JsonAnswer.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace download {
namespace {

// Decimal digits only, read whole, that fit 64 bits: "-5", "+5", "12abc" and "" are no number.
bool WholeDigits(std::string_view text, uint64_t* out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// A non-negative JSON integer, or a string of decimal digits, read whole.
bool ReadUnsigned(const Json::Value& v, uint64_t* out) {
    if (v.isUInt64()) {
        *out = v.asUInt64();
        return true;
    }
    return v.isString() && WholeDigits(v.asString(), out);
}

// A size fits 32 bits: FAT32 holds no larger file.
bool ReadSize(const Json::Value& v, uint64_t* out) {
    return ReadUnsigned(v, out) && *out <= 0xFFFFFFFFULL;
}

// "crc" as a JSON integer or a decimal string read whole, unsigned or signed 32-bit (some
// publishers write the CRC as a signed int).
bool ReadListedCrc(std::string_view text, uint32_t* crc) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    uint64_t magnitude = 0;
    if (!WholeDigits(text, &magnitude) || magnitude > (negative ? 0x80000000ULL : 0xFFFFFFFFULL))
        return false;
    *crc = negative ? static_cast<uint32_t>(0x100000000ULL - magnitude) : static_cast<uint32_t>(magnitude);
    return true;
}

bool ReadCrc(const Json::Value& v, uint32_t* out) {
    if (v.isString())
        return ReadListedCrc(v.asString(), out);
    if (v.isUInt64() && v.asUInt64() <= 0xFFFFFFFFULL) {
        *out = static_cast<uint32_t>(v.asUInt64());
        return true;
    }
    if (v.isInt64() && v.asInt64() >= INT32_MIN && v.asInt64() < 0) {
        *out = static_cast<uint32_t>(static_cast<int32_t>(v.asInt64()));
        return true;
    }
    return false;
}

ListedFile ReadEntry(const Json::Value& item) {
    ListedFile file;
    if (!item.isObject()) {
        file.fault = "not an object";
        return file;
    }
    if (item["path"].isString())
        file.path = item["path"].asString();
    if (!service::HasMembers(item, {"path", "modified_date", "size", "crc"}))
        file.fault = "a member is missing";
    else if (!item["path"].isString() || !base::IsSafeListPath(file.path) ||
             std::strlen(file.path.c_str()) != file.path.size())
        file.fault = "the path cannot be stored safely";
    else if (!ReadSize(item["size"], &file.size))
        file.fault = "the size is no number of at most 32 bits";
    else if (!ReadUnsigned(item["modified_date"], &file.stamp))
        file.fault = "the modified_date is no time";
    else if (!ReadCrc(item["crc"], &file.crc))
        file.fault = "the crc is no 32-bit number";
    if (file.fault)
        file.size = file.stamp = file.crc = 0;
    return file;
}

// The place as FAT compares names: ASCII letters without regard to case.
std::string Folded(std::string out) {
    for (char& c : out)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return out;
}

} // namespace

std::optional<std::vector<ListedFile>> ReadListAnswer(std::string_view answer) {
    while (!answer.empty() && answer.back() == '\0')
        answer.remove_suffix(1); // the service may end a body with a zero byte
    Json::Value root;
    if (!service::ParseJson(answer, root) || !root.isObject() || !root["files"].isArray())
        return std::nullopt;
    const Json::Value& files = root["files"];
    if (files.empty() || files.size() > kMaxListEntries)
        return std::nullopt;
    std::vector<ListedFile> out;
    out.reserve(files.size());
    for (const Json::Value& item : files)
        out.push_back(ReadEntry(item));
    return out;
}

ListedNames::Seen ListedNames::Add(const ListedFile& file) {
    std::string place = base::PlaceBelowRoot(file.path);
    const auto [at, added] = m_files.try_emplace(Folded(place), Known{place, file.size, file.crc});
    if (added)
        return Seen::kNew;
    const Known& known = at->second;
    const bool same = known.path == place && known.size == file.size && known.crc == file.crc;
    return same ? Seen::kRepeat : Seen::kClash;
}

} // namespace download
