// mirevo-cli latest MODEL SUBMODEL: the latest update of one vehicle.
#include "app/AppState.h"
#include "app/Settings.h"
#include "cli/CliCommand.h"
#include "cli/CliJson.h"
#include "cli/CliSession.h"
#include "service/LatestVersionAnswer.h"
#include "service/ServiceApi.h"

namespace cli {
namespace {

// Returns the usage exit for a wrong argument count and the failure exit for a missing server,
// session or version. The two checks that need no network come first.
int RunLatest(const std::vector<std::string>& args, CliContext& context) {
    if (args.size() != 2)
        return UsageError(context, "latest MODEL SUBMODEL");
    if (app::AppSettings().serverUrl.empty())
        return Fail(context, "no update server: set UPDATE_SERVER_URL or pass --server HOST[:PORT]");
    // Stays in scope to the end of the function, because the query below is made with this
    // session's token.
    CliSession session;
    if (session.Token().empty())
        return Fail(context, "the update server opened no session");
    std::string answer = service::NAVI_SVAPI_VERSION_NEW(args[0], args[1], session.Token());
    service::LatestVersionInfo info;
    // The order matters: info.updateId is read only after ParseLatestVersion has succeeded. An
    // answer that parses but has no update id counts as no version.
    if (answer.empty() || !service::ParseLatestVersion(answer, info) || info.updateId.empty())
        return Fail(context, "no latest version for " + args[0] + " " + args[1]);
    if (context.json) {
        Json::Value root(Json::objectValue);
        root["id"] = info.updateId;
        root["firmware"] = info.firmware;
        root["map"] = info.map;
        root["app"] = info.app;
        context.out << JsonLine(root);
    } else {
        // The values come from the server, so each goes through Printable, while the tabs and
        // newlines of the layout are added outside it.
        context.out << "id\t" << Printable(info.updateId) << "\nfirmware\t" << Printable(info.firmware)
                    << "\nmap\t" << Printable(info.map) << "\napp\t" << Printable(info.app) << "\n";
    }
    return kExitOk;
}

const CliRegistration kRegistration{"latest", "latest MODEL SUBMODEL",
                                    "print the latest update of a vehicle (id, firmware, map, app)",
                                    RunLatest};

} // namespace
} // namespace cli
