/*
 * Keeps the session token behind a mutex. Readers get a copy, which a later SetAccessToken does
 * not change.
 */
#include "service/SessionToken.h"

#include <mutex>

namespace service {
namespace {

std::mutex g_mutex; // the token below
std::string g_token;

} // namespace

std::string AccessToken() {
    std::lock_guard lock(g_mutex);
    return g_token;
}

void SetAccessToken(const std::string& token) {
    std::lock_guard lock(g_mutex);
    g_token = token;
}

} // namespace service
