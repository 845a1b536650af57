#pragma once
// mirevo-cli's command table. Each command lives in its own file cli/Cli<Name>.cpp and registers
// itself with one line at namespace scope:
//
//     static const cli::CliRegistration kRegistration{"models", "models", "print the vehicle catalogue",
//     RunModels};
//
// The global options (--server, --http, --mode, --download-dir, --json, --verbose) are applied to
// the settings (app::AppSettings()) before a command runs; a command reads them from there.
#include <ostream>
#include <string>
#include <vector>

namespace cli {

// 3: nothing to do, everything was already up to date (nothing downloaded, no medium touched).
enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2, kExitNothingToDo = 3 };

struct CliContext {
    bool json = false;
    std::ostream& out;
    std::ostream& err;
};

// args: the words after the command's name. Returns an ExitCode.
using CliHandler = int (*)(const std::vector<std::string>& args, CliContext& context);

struct CliCommand {
    const char* name;
    const char* usage;   // "latest MODEL SUBMODEL"
    const char* summary; // one line for the help text
    CliHandler run;
};

struct CliRegistration {
    CliRegistration(const char* name, const char* usage, const char* summary, CliHandler run);
};

// The registered commands, sorted by name.
std::vector<CliCommand> CliCommands();

// The whole program: global options, command, exit code. Tests call it in-process.
int RunCli(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

// Text from the server or a medium as it may be printed: control characters escaped, so a name
// cannot drive the terminal. Everything the commands print from outside goes through it.
std::string Printable(const std::string& text);

// Prints "mirevo-cli: <message>" to err (escaped) and returns kExitFailure; for usage errors
// kExitUsage.
int Fail(CliContext& context, const std::string& message);
int UsageError(CliContext& context, const char* usage);

} // namespace cli
