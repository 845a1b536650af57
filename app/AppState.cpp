/*
 * The record is built on the first call and then shared.
 */
#include "app/AppState.h"

namespace app {

AppState& App() {
    static AppState state;
    return state;
}

} // namespace app
