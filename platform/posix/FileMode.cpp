// The execute permission of a downloaded program.
#include "platform/Files.h"
#include "platform/Paths.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

Error SetExecutable(std::string_view path) {
    const std::string native = ToNativePath(path);
    struct stat st {};
    if (stat(native.c_str(), &st) != 0)
        return ErrorFromErrno(errno);
    // Execute follows read: the owner gains it in every case, group and others only where they may
    // read, so 0644 becomes 0755 and 0600 becomes 0700.
    const mode_t mode = st.st_mode | S_IXUSR | ((st.st_mode & S_IRGRP) ? S_IXGRP : 0) |
                        ((st.st_mode & S_IROTH) ? S_IXOTH : 0);
    if (chmod(native.c_str(), mode) != 0)
        return ErrorFromErrno(errno);
    return kOk;
}

} // namespace platform
