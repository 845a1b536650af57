#include "app/AppState.h"

#include "base/DebugLog.h"
#include "platform/Program.h"

namespace app {

AppState::AppState() : programVersion(platform::ProgramVersionNumber()) {}

AppState& App() {
    static AppState state;
    return state;
}

} // namespace app
