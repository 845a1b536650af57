/*
 * Keeps the set of live access tokens in memory, under a mutex because requests run in parallel; a
 * token is valid from Create until Remove, with no expiry.
 */
#include "tools/update-server/SessionRegistry.h"

#include <random>

namespace updateserver {

std::string SessionRegistry::Create() {
    static const char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    // Each digit takes the low 4 bits of a random number, 128 bits in all.
    for (int i = 0; i < 32; ++i)
        token += kHex[random() & 15];
    std::lock_guard lock(m_mutex);
    m_tokens.insert(token);
    return token;
}

bool SessionRegistry::IsValid(const std::string& token) const {
    if (token.empty())
        return false;
    std::lock_guard lock(m_mutex);
    return m_tokens.count(token) != 0;
}

void SessionRegistry::Remove(const std::string& token) {
    std::lock_guard lock(m_mutex);
    // Erasing an unknown token changes nothing.
    m_tokens.erase(token);
}

} // namespace updateserver
