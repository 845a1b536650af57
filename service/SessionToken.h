#pragma once
// The access token of the current server session. The catalogue loader writes it on its worker
// while the user-interface thread may read it, so both go through this module's own lock.
#include <string>

namespace service {

std::string AccessToken();
void SetAccessToken(const std::string& token);

} // namespace service
