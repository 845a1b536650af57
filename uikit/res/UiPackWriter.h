#pragma once
// Builds resource pack files in the format UIRES reads (see UIRES.h). With names the entries are
// sorted by name (unsigned byte order) so that lookups work; without names they keep the given
// order and get 12-byte directory records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct UiPackSource {
    std::string name; // without extension; ignored when the pack has no names
    int16_t type = 0; // UIRES_TYPE
    std::string data; // the complete file (BMP, PNG, JPEG) or the raw bytes
};

struct UiPackOptions {
    bool withNames = true;
    uint32_t headerA = 0;
    uint32_t headerB = 0;
};

// The whole pack file in *out. False with a reason in *why on duplicate or empty names (with
// names), on a name containing a zero byte, or when the pack would pass 4 GiB.
bool BuildUiPack(std::vector<UiPackSource> sources, const UiPackOptions& options, std::string* out,
                 std::string* why);

// The pack type for a file extension (".bmp" 0, ".png" 1, ".jpg"/".jpeg" 3, anything else 2),
// compared without regard to case.
int16_t UiPackTypeForExtension(std::string_view extension);
