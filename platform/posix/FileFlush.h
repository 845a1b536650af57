#pragma once
// Flushing one open file to the device, shared by the copy and FlushBatch (with its test seam).
#include "platform/Error.h"

namespace platform::detail {

// fsync with the injected flush fault applied; the error the system (or the seam) reported.
Error FlushDescriptor(int fd);

} // namespace platform::detail
