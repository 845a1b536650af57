// mirevo-cli eject DRIVE: safe removal of a medium. Its file system is unmounted and its drive
// powered off by the system's disk service (a declared volume vanishes instead); it may then be
// pulled out. Exits 0 only then; otherwise says why in Korean with the English code, and names
// the processes that keep it busy when the system shows them.
#include "cli/CliCommand.h"
#include "cli/CliDrive.h"
#include "cli/CliJson.h"
#include "media/EjectMessage.h"
#include "platform/Eject.h"

#include <algorithm>

namespace cli {
namespace {

const char* const kUsage = "eject DRIVE";

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

void PrintJson(const std::string& drive, const platform::EjectOutcome& outcome, const std::string& message,
               CliContext& context) {
    Json::Value out(Json::objectValue);
    out["drive"] = drive;
    out["result"] = platform::EjectStatusCode(outcome.status);
    out["powered_off"] = outcome.poweredOff;
    out["holders"] = outcome.holders;
    out["message"] = message;
    out["detail"] = outcome.detail;
    context.out << JsonLine(out);
}

int RunEject(const std::vector<std::string>& args, CliContext& context) {
    if (args.size() != 1 || args[0].empty())
        return UsageError(context, kUsage);
    const std::string root = DriveRootArgument(args[0]);
    platform::EjectOutcome outcome;
    if (root.empty()) {
        outcome.status = platform::EjectStatus::kNotFound;
        outcome.detail = args[0] + " is neither a drive nor the folder of a volume";
    } else {
        outcome = platform::EjectVolume(root[0]);
    }
    const std::string drive = root.empty() ? args[0] : root.substr(0, 2);
    const std::string message = OneLine(media::EjectMessage(outcome));
    if (context.json)
        PrintJson(drive, outcome, message, context);
    if (outcome.status != platform::EjectStatus::kDone)
        return Fail(context, drive + " " + message + " (" + platform::EjectStatusCode(outcome.status) + ": " +
                                 outcome.detail + ")");
    if (!context.json)
        context.out << drive << " " << message << " (" << outcome.detail << ")\n";
    return kExitOk;
}

const CliRegistration kRegistration{"eject", kUsage,
                                    "unmount a medium and power it off, so that it may be removed", RunEject};

} // namespace
} // namespace cli
