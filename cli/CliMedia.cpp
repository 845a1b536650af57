// mirevo-cli media ROOT [--json]: the records a medium (or any folder with the medium's layout)
// carries: card version, firmware version, model and submodel codes, map version.
#include "app/AppState.h"
#include "cli/CliCommand.h"
#include "cli/CliDrive.h"
#include "cli/CliJson.h"
#include "media/MediaRecordReader.h"
#include "media/MediumRecordsRead.h"
#include "platform/Files.h"

namespace cli {
namespace {

// Prints whatever records were found and only then decides the exit code, so a medium without a
// firmware record still shows its other values.
int RunMedia(const std::vector<std::string>& args, CliContext& context) {
    std::vector<std::string> words;
    for (const std::string& a : args) {
        // Accepts --json after the command too, by setting the same flag as the global option. Any
        // other word counts as a root, so "media E: --foo" has two words and ends in the usage
        // message.
        if (a == "--json")
            context.json = true;
        else
            words.push_back(a);
    }
    if (words.size() != 1 || words[0].empty())
        return UsageError(context, "media ROOT [--json]");
    const std::string root = MediumRootArgument(words[0]);
    if (!platform::IsDirectory(root))
        return Fail(context, words[0] + " is not a folder or a drive");

    // The result is kept for the end instead of returning here, since the map version is still to
    // be read and printed.
    const bool firmware = media::ReadFirmwareRecord(UnderRoot(root, "swversion\\swversion.info"),
                                                    UnderRoot(root, "swversion\\sdversion.info"));
    const std::string mapFile = UnderRoot(root, "NAVI\\ZQ\\DATA\\KOR\\map_version.set");
    // A missing map file is no error: the read is skipped and the command goes on.
    if (platform::PathExists(mapFile))
        media::ReadMapVersionFile(mapFile);
    // The readers above deliver their values through this shared record, not through their
    // results, so it is read after both.
    const media::MediumRecordsRead& s = media::RecordsRead();
    if (context.json) {
        Json::Value out(Json::objectValue);
        out["sd_version"] = s.sdVersion;
        out["firmware_version"] = s.firmwareVersion;
        out["model"] = s.modelCode;
        out["submodel"] = s.submodelCode;
        out["map_version"] = s.mapVersion;
        context.out << JsonLine(out);
    } else {
        context.out << "card version:     " << Printable(s.sdVersion) << "\n"
                    << "firmware version: " << Printable(s.firmwareVersion) << "\n"
                    << "model:            " << Printable(s.modelCode) << "\n"
                    << "submodel:         " << Printable(s.submodelCode) << "\n"
                    << "map version:      " << Printable(s.mapVersion) << "\n";
    }
    // The reason goes to standard error, which leaves standard output with the records alone; a
    // script can tell an unfinished medium by the exit code.
    if (!firmware) {
        context.err << "mirevo-cli: " << Printable(root)
                    << " carries no firmware record (no finished update)\n";
        return kExitFailure;
    }
    return kExitOk;
}

const CliRegistration kRegistration{"media", "media ROOT [--json]", "print the version records of a medium",
                                    RunMedia};

} // namespace
} // namespace cli
