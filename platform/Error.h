#pragma once
// Error codes of the platform layer. The numbers are the system error codes the rest of the
// program was designed around (2 file not found, 183 already exists, …), so callers that log or
// compare a code keep working unchanged on every backend.
#include <cstdint>

namespace platform {

enum Error : int32_t {
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kNotReady = 21, // the volume or device is gone
    kWriteFault = 29,
    kReadFault = 30,
    kSharingViolation = 32,
    kHandleEof = 38,
    kNotSupported = 50,
    kFileExists = 80,
    kInvalidParameter = 87,
    kDiskFull = 112,
    kInvalidName = 123,
    kDirNotEmpty = 145,
    kAlreadyExists = 183,
    kFilenameTooLong = 206,
    kCancelled = 1223,       // a progress callback asked to stop
    kNotARegularFile = 1920, // a link, FIFO or device where a plain file or folder was expected
    kGeneric = 31,           // anything else
};

// Maps a POSIX errno value to the codes above.
Error ErrorFromErrno(int err);

} // namespace platform
