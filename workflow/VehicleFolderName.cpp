/*
 * Turns a submodel description into a single path component by repairing, replacing, cutting and
 * then checking the text, in that order.
 */
#include "workflow/VehicleFolderName.h"

#include "platform/Text.h"

namespace workflow {

std::string MakeVehicleFolderName(std::string_view description) {
    std::string text(description);
    if (!platform::IsValidUtf8(text)) {
        text = platform::FromUtf16(platform::ToUtf16(text, platform::kCodePageUtf8), platform::kCodePageUtf8);
    }
    for (char& c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/' || c == ':' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    text = platform::CutAtCharBoundary(text, kFolderNameFieldBytes - 1);
    // Tested after the cut: 127 dots followed by a letter become all dots only there. ".." gives
    // "__".
    if (text.find_first_not_of('.') == std::string::npos) {
        text.assign(text.empty() ? 1 : text.size(), '_');
    }
    return text;
}

} // namespace workflow
