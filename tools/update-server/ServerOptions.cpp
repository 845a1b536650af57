/*
 * Turns the command line into ServerOptions. Three tables map option names to the fields they
 * fill: switches, texts and numbers. One pass over the arguments fills the fields, then a chain of
 * checks looks at the combined result and reports the first problem. Fields are written as the
 * arguments are read, so after a failure the options may be partly filled.
 */
#include "tools/update-server/ServerOptions.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace updateserver {
namespace {

bool ToInt(const std::string& text, int64_t& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // The whole text has to be a number: "12x" stops at the x and is refused, while "-1" passes.
    // Limits are left to the caller.
    if (*end != '\0')
        return false;
    out = v;
    return true;
}

} // namespace

// The names here are kept by hand alongside the tables in ParseServerOptions. "--version" is not
// in those tables, so it has to be handled before parsing.
const char* ServerUsage() {
    return "usage: update-server --content DIR [--port N] [--bind ADDR] [--https --cert C --key K]\n"
           "                     [--journal FILE] [--port-file FILE]\n"
           "  download faults: [--cut-after N] [--not-found] [--not-found-200] [--error-500]\n"
           "                   [--ignore-ranges] [--throttle BYTES_PER_S] [--long-body N] [--endless-body]\n"
           "                   [--fault-path TEXT] [--fault-times N]\n"
           "  service faults:  [--wrong-crc TEXT|*] [--fail-model-list N]\n"
           "                   [--bad-list html|truncated|deep|empty|missing-crc|null-date|signed-crc]\n"
           "  slow link:       [--latency MS] (every answer waits MS first)\n"
           "                   [--slow-exit MS] (the result report and the session's end wait MS first)\n"
           "       update-server --version\n";
}

// args holds the options without the program name. error must come in empty, since its being empty
// at the end is what tells success. An option given twice keeps its last value.
bool ParseServerOptions(const std::vector<std::string>& args, ServerOptions& o, std::string& error) {
    // A new option needs a row in the table of its type, and a check below if its values are
    // limited.
    std::map<std::string, bool*> flags = {{"--https", &o.https},
                                          {"--not-found", &o.notFound},
                                          {"--not-found-200", &o.notFound200},
                                          {"--error-500", &o.error500},
                                          {"--ignore-ranges", &o.ignoreRanges},
                                          {"--endless-body", &o.endlessBody}};
    std::map<std::string, std::string*> texts = {{"--content", &o.content},
                                                 {"--bind", &o.bind},
                                                 {"--cert", &o.cert},
                                                 {"--key", &o.key},
                                                 {"--journal", &o.journal},
                                                 {"--port-file", &o.portFile},
                                                 {"--fault-path", &o.faultPath},
                                                 {"--wrong-crc", &o.wrongCrc},
                                                 {"--bad-list", &o.badList}};
    // These three fields are int, while the number table points to int64_t, so they are parsed
    // into locals and copied at the end. That copy happens even when the option is absent, so the
    // start values here must equal the defaults in ServerOptions.
    int64_t port = 0, faultTimes = -1, failModelList = 0;
    std::map<std::string, int64_t*> numbers = {{"--port", &port},
                                               {"--cut-after", &o.cutAfter},
                                               {"--throttle", &o.throttle},
                                               {"--fault-times", &faultTimes},
                                               {"--fail-model-list", &failModelList},
                                               {"--latency", &o.latencyMs},
                                               {"--slow-exit", &o.slowExitMs},
                                               {"--long-body", &o.longBody}};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (auto f = flags.find(a); f != flags.end()) {
            *f->second = true;
            continue;
        }
        // Switches are done by now, so whatever is left needs a value after it. The table is not
        // yet consulted, which is why the message names both possible causes.
        if (i + 1 >= args.size()) {
            error = "missing value or unknown option: " + a;
            return false;
        }
        // The next argument is taken as it stands, even if it begins with dashes, so "--cut-after
        // -1" works. Advancing i keeps the value from being read as an option.
        if (auto t = texts.find(a); t != texts.end()) {
            *t->second = args[++i];
        } else if (auto n = numbers.find(a); n != numbers.end()) {
            if (!ToInt(args[++i], *n->second)) {
                error = "not a number: " + args[i];
                return false;
            }
        } else {
            error = "unknown option: " + a;
            return false;
        }
    }
    // The checks wait until the arguments are read because some concern several options: --cert
    // and --key may come before or after --https. Port 0 is allowed and asks for an ephemeral
    // port.
    if (o.content.empty())
        error = "--content is required";
    else if (port < 0 || port > 65535)
        error = "--port out of range";
    else if (o.latencyMs < 0 || o.latencyMs > 60000)
        error = "--latency out of range (0 … 60000 ms)";
    else if (o.slowExitMs < 0 || o.slowExitMs > 60000)
        error = "--slow-exit out of range (0 … 60000 ms)";
    else if (o.https && (o.cert.empty() || o.key.empty()))
        error = "--https needs --cert and --key";
    else if (!o.badList.empty() && !std::set<std::string>{"html", "truncated", "deep", "empty", "missing-crc",
                                                          "null-date", "signed-crc"}
                                        .count(o.badList))
        error = "--bad-list takes html, truncated, deep, empty, missing-crc, null-date or signed-crc";
    else if (o.longBody < 0)
        error = "--long-body must not be negative";
    if (!error.empty())
        return false;
    // The port is known to lie within 0 to 65535 here, so the narrowing keeps its value.
    o.port = static_cast<int>(port);
    o.faultTimes = static_cast<int>(faultTimes);
    o.failModelList = static_cast<int>(failModelList);
    return true;
}

} // namespace updateserver
