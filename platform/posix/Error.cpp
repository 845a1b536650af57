/*
 * Translates errno values into the platform's own error codes. Several values may share one code,
 * and a value that is not listed becomes kGeneric.
 */
#include "platform/Error.h"

#include <cerrno>

namespace platform {

Error ErrorFromErrno(int err) {
    switch (err) {
    case 0:
        return kOk;
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
        return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return kAccessDenied;
    case EBADF:
        return kInvalidHandle;
    case ENODEV:
    case ENXIO:
        return kNotReady;
    // EIO is taken as a failed write; File::Read returns kReadFault itself and does not pass EIO
    // on to here.
    case EIO:
        return kWriteFault;
    case EBUSY:
    case ETXTBSY:
        return kSharingViolation;
    case EEXIST:
        return kAlreadyExists;
    case EINVAL:
        return kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return kDiskFull;
    case ENAMETOOLONG:
        return kFilenameTooLong;
    case ENOTEMPTY:
        return kDirNotEmpty;
    case ENOTSUP:
        return kNotSupported;
    case ELOOP:
        return kNotARegularFile;
    default:
        return kGeneric;
    }
}

} // namespace platform
