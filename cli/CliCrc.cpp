// mirevo-cli crc FILE...: the CRC-32 of each file, as the download engine computes it.
#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "download/Crc32.h"

#include <cstdio>

namespace cli {
namespace {

// Computes the checksums one file after another and turns them into text or JSON. An unreadable
// file is reported and makes the exit code a failure, but the files after it are still processed.
// Text lines go out as each file is done, while JSON is collected and written once at the end, as
// an empty array if no file could be read.
int RunCrc(const std::vector<std::string>& args, CliContext& context) {
    if (args.empty())
        return UsageError(context, "crc FILE...");
    int exit = kExitOk;
    Json::Value list(Json::arrayValue);
    for (const std::string& path : args) {
        uint32_t crc = 0;
        const platform::Error e = download::FileCrc32(path, &crc);
        if (e != platform::kOk) {
            context.err << "mirevo-cli: cannot read " << path << " (error " << static_cast<int>(e) << ")\n";
            exit = kExitFailure;
            continue;
        }
        if (context.json) {
            Json::Value item(Json::objectValue);
            item["path"] = path;
            item["crc"] = Json::UInt(crc);
            list.append(item);
        } else {
            // Eight hex digits and the terminating zero need 9 bytes, so 16 is enough.
            char hex[16];
            std::snprintf(hex, sizeof hex, "%08X", crc);
            context.out << crc << " " << hex << " " << path << "\n";
        }
    }
    if (context.json)
        context.out << JsonLine(list);
    return exit;
}

const CliRegistration kRegistration{"crc", "crc FILE...", "print the CRC-32 of files (decimal, hex, path)",
                                    RunCrc};

} // namespace
} // namespace cli
