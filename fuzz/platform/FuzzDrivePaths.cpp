// The drive-path conversion on arbitrary paths, with E: declared on a folder of its own. A path on
// E: must stay below that folder's name, a host path below the folder must come back on E:, and
// drive roots keep their form.
#include "fuzz/FuzzFolder.h"
#include "platform/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string g_card;

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path& base = fuzzsupport::ProcessFolder("drive");
    std::filesystem::create_directories(base / "card");
    g_card = (base / "card").string();
    std::ofstream(base / "volumes") << "E: " << g_card << " removable NAVI 16M\n";
    setenv("MIREVO_VOLUMES", (base / "volumes").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string onCard = "E:\\" + text;
    const std::string native = platform::ToNativePath(onCard);
    if (!StartsWith(native, g_card) || native.find('\\') != std::string::npos)
        __builtin_trap();
    if (!StartsWith(platform::ToProgramPath(g_card + "/" + text), "E:\\"))
        __builtin_trap();
    const std::string root = platform::DriveRootOf(text);
    if (!root.empty() && (root.size() != 3 || root[1] != ':' || root[2] != '\\'))
        __builtin_trap();
    (void)platform::ToNativePath(text);
    (void)platform::ToProgramPath(text);
    return 0;
}
