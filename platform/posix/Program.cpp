/*
 * Returns a number fixed at compile time, 0 by default.
 */
#include "platform/Program.h"

#ifndef MIREVO_PRIVATE_BUILD
#define MIREVO_PRIVATE_BUILD 0
#endif

namespace platform {

int ProgramVersionNumber() {
    return MIREVO_PRIVATE_BUILD;
}

} // namespace platform
