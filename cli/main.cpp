// mirevo-cli: the updater's engine without a window (see cli/CliCommand.h).
#include "cli/CliCommand.h"
#include "platform/VersionLine.h"

#include <iostream>

int main(int argc, char** argv) {
    if (platform::AsksForVersion(argc, argv))
        return platform::PrintVersion("mirevo-cli");
    return cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
