#pragma once
// The access token of the current server session, kept in AppState. The catalogue loader writes
// it on its worker while the user-interface thread may read it, so both go through AppState's lock.
#include <string>

namespace service {

std::string AccessToken();
void SetAccessToken(const std::string& token);

} // namespace service
