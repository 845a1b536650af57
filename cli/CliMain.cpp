/*
 * Keeps the table of commands and runs one command line from its words to an exit code. Each
 * command adds itself through a static CliRegistration, so the table is filled during static
 * initialization and no list of commands is kept here. RunCli parses the options before the
 * command word, looks the word up, puts the settings and the service endpoint in place, and only
 * then calls the handler with the words that follow. The handler's return value becomes the result
 * of the run. Settings and endpoint are shared by the whole process, which is why they must be
 * ready before a handler starts.
 */
#include "app/Settings.h"
#include "base/AppPaths.h"
#include "cli/CliCommand.h"
#include "media/MediaSeams.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "service/ServiceEndpoint.h"
#include "workflow/EndpointFromSettings.h"

#include <algorithm>
#include <cstring>

namespace cli {
namespace {

// The vector is a local static, built on the first call. Registrations in other source files run
// in no fixed order relative to this one, and a vector at namespace scope might not be constructed
// yet when the first of them arrives.
std::vector<CliCommand>& Registry() {
    static std::vector<CliCommand> commands;
    return commands;
}

struct GlobalOptions {
    std::string server, mode, downloadDir;
    // The Set flags tell an option given with an empty value from one not given: --mode ""
    // replaces the stored mode, while leaving --mode out keeps it.
    bool serverSet = false, modeSet = false, dirSet = false, http = false, json = false, help = false;
    bool verbose = false;
};

const char* const kGlobalUsage = "usage: mirevo-cli [--server HOST[:PORT]] [--http] [--mode TEXT] "
                                 "[--download-dir DIR] [--json] [--verbose]\n"
                                 "                  COMMAND ...\n"
                                 "       mirevo-cli --help | --version\n";

void PrintUsage(std::ostream& out) {
    out << kGlobalUsage << "commands:\n";
    for (const CliCommand& c : CliCommands())
        out << "  " << c.usage << "\n      " << c.summary << "\n";
}

// Parses the options before the command; returns the index of the command word, or −1.
int ParseGlobalOptions(const std::vector<std::string>& argv, GlobalOptions& o, std::string& error) {
    size_t i = 0;
    // Stops at the first word that does not begin with "--", so options after the command stay
    // with the command. For "--server host --json models" the value is consumed at index 1, --json
    // is read at 2 and the result is 3. If no command follows, the result equals argv.size().
    for (; i < argv.size() && argv[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = argv[i];
        // Takes the next word as the value and moves i onto it, so the loop's own increment then
        // steps past it. The word is taken whatever it looks like: "--mode --json" sets the mode
        // to "--json".
        auto value = [&](std::string& out, bool& set) {
            if (i + 1 >= argv.size()) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            set = true;
            return true;
        };
        if (a == "--http")
            o.http = true;
        else if (a == "--json")
            o.json = true;
        else if (a == "--help")
            o.help = true;
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--server") {
            if (!value(o.server, o.serverSet))
                return -1;
        } else if (a == "--mode") {
            if (!value(o.mode, o.modeSet))
                return -1;
        } else if (a == "--download-dir") {
            if (!value(o.downloadDir, o.dirSet))
                return -1;
        } else {
            error = "unknown option " + a;
            return -1;
        }
    }
    return static_cast<int>(i);
}

// The settings store first (the same key as the updater), then the options on top.
void ApplySettings(const GlobalOptions& o) {
    // A folder set earlier is kept; otherwise one is chosen and created before the settings are
    // loaded.
    if (UI_AppFolder().empty()) {
        UI_SetAppFolder(platform::WritableFolder());
        platform::CreateFolderTree(UI_AppFolder());
    }
    app::LoadSettings();
    app::Settings& s = app::AppSettings();
    if (o.serverSet)
        s.serverUrl = o.server;
    if (o.http)
        s.scheme = "http";
    // Keeps at most 20 bytes, counted in bytes and not in characters; a shorter text is kept
    // whole.
    if (o.modeSet)
        s.mode = o.mode.substr(0, 20);
    if (o.dirSet)
        s.downloadPath = app::NormaliseDownloadPath(platform::ToProgramPath(o.downloadDir));
    // Must come after the overrides above, or the endpoint would be built from the stored server,
    // scheme and mode.
    service::SetServiceEndpoint(workflow::MakeServiceEndpoint(s, app::ProgramVersion()));
}

} // namespace

CliRegistration::CliRegistration(const char* name, const char* usage, const char* summary, CliHandler run) {
    // The name is kept as a pointer, not copied, so it must stay valid for the whole run; string
    // literals do.
    Registry().push_back({name, usage, summary, run});
}

std::vector<CliCommand> CliCommands() {
    std::vector<CliCommand> commands = Registry();
    // Registration order depends on static initialization across source files, so sorting the copy
    // gives the help a stable order.
    std::sort(commands.begin(), commands.end(),
              [](const CliCommand& a, const CliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    return commands;
}

std::string Printable(const std::string& text) {
    return platform::EscapeControls(text);
}

int Fail(CliContext& context, const std::string& message) {
    // Messages may quote arguments or server data, hence Printable. The fixed exit code lets a
    // handler write "return Fail(...)".
    context.err << "mirevo-cli: " << Printable(message) << "\n";
    return kExitFailure;
}

int UsageError(CliContext& context, const char* usage) {
    context.err << "usage: mirevo-cli [options] " << usage << "\n";
    return kExitUsage;
}

int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    GlobalOptions options;
    std::string error;
    int index = ParseGlobalOptions(argv, options, error);
    // Help wins over a missing command word but not over a parse error: "--help --bogus" gives −1
    // and ends in the usage exit below.
    if (index >= 0 && options.help) {
        PrintUsage(out);
        return kExitOk;
    }
    // Testing for −1 first keeps a negative index out of the cast. With no command word the error
    // text is empty and only the usage is printed.
    if (index < 0 || static_cast<size_t>(index) >= argv.size()) {
        if (!error.empty())
            err << "mirevo-cli: " << error << "\n";
        PrintUsage(err);
        return kExitUsage;
    }
    const std::string& name = argv[index];
    if (name == "help") {
        PrintUsage(out);
        return kExitOk;
    }
    for (const CliCommand& command : CliCommands()) {
        if (name != command.name)
            continue;
        // The trace stays in the debug log; standard error is for what the user must read.
        platform::SetDebugEcho(options.verbose);
        // Ctrl-C and SIGTERM end a command through its own exit: a service call at once, a copy
        // after the file in hand.
        platform::InstallInterruptFlag();
        media::SetDebugOutput(options.verbose);
        ApplySettings(options);
        CliContext context{options.json, out, err};
        // When the command is the last word, both iterators are equal and the handler gets an
        // empty list.
        return command.run(std::vector<std::string>(argv.begin() + index + 1, argv.end()), context);
    }
    err << "mirevo-cli: unknown command " << name << "\n";
    PrintUsage(err);
    return kExitUsage;
}

} // namespace cli
