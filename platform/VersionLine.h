#pragma once
// The answer of every program to "--version". Header-only: the build gives MIREVO_VERSION to the
// programs' own sources, and the tools that link nothing of the platform answer the same way.
#include <cstdio>
#include <cstring>

#ifndef MIREVO_PRIVATE_BUILD
#define MIREVO_PRIVATE_BUILD 0
#endif

namespace platform {

// True for a command line that is exactly "--version".
inline bool AsksForVersion(int argc, const char* const* argv) {
    return argc == 2 && std::strcmp(argv[1], "--version") == 0;
}

// "NAME VERSION (build N)" on standard output; the exit code 0.
inline int PrintVersion(const char* name) {
    std::printf("%s %s (build %d)\n", name, MIREVO_VERSION, MIREVO_PRIVATE_BUILD);
    return 0;
}

} // namespace platform
