// uibpack: builds, lists and extracts the skin's resource packs.
#include "platform/VersionLine.h"
#include "tools/uibpack/UibpackCommands.h"

#include <iostream>
#include <string>

namespace {

// The text goes to standard error, and exit code 2 marks a command line that fits none of the
// forms.
int Usage() {
    std::cerr << "usage: uibpack build DIR OUT.uib\n"
                 "       uibpack list PACK\n"
                 "       uibpack extract PACK NUMBER|NAME OUT.png\n"
                 "       uibpack --version\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Asked first, since "uibpack --version" would otherwise match no command and end in Usage.
    if (platform::AsksForVersion(argc, argv))
        return platform::PrintVersion("uibpack");
    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    // argc counts the program and the command too, so build with its two paths makes 4. A known
    // command with another count falls through to Usage.
    if (command == "build" && argc == 4) {
        return UibpackBuild(argv[2], argv[3], std::cout, std::cerr);
    }
    if (command == "list" && argc == 3) {
        return UibpackList(argv[2], std::cout, std::cerr);
    }
    if (command == "extract" && argc == 5) {
        return UibpackExtract(argv[2], argv[3], argv[4], std::cerr);
    }
    return Usage();
}
