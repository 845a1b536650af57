#include "service/SessionToken.h"

#include "app/AppState.h"

#include <mutex>

namespace service {

std::string AccessToken() {
    app::AppState& state = app::App();
    std::lock_guard lock(state.mutex); // the session token
    return state.accessToken;
}

void SetAccessToken(const std::string& token) {
    app::AppState& state = app::App();
    std::lock_guard lock(state.mutex); // the session token
    state.accessToken = token;
}

} // namespace service
