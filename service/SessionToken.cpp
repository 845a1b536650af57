#include "service/SessionToken.h"

#include "app/AppState.h"

#include <mutex>

namespace service {

std::string AccessToken() {
    app::AppState& state = app::App();
    std::lock_guard lock(state.mutex);
    return state.accessToken;
}

void SetAccessToken(const std::string& token) {
    app::AppState& state = app::App();
    std::lock_guard lock(state.mutex);
    state.accessToken = token;
}

} // namespace service
