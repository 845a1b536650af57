#pragma once
// libcurl's process-wide initialisation, done once for every HTTP module of this backend.
#include <curl/curl.h>

#include <mutex>

namespace platform {

inline void EnsureCurlGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace platform
