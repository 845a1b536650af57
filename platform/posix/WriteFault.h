#pragma once
// The write-fault test seam shared by File::Write and the copy loop.
#include "platform/Error.h"

#include <cstddef>

namespace platform::detail {

// True when a fault is armed (the copy then takes the plain read/write path so it applies).
bool WriteFaultArmed();
// How many of `size` bytes may still be written; sets *error when the fault trips within them.
size_t WriteFaultAllowance(size_t size, Error* error);

} // namespace platform::detail
