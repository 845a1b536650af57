#pragma once
// Keeps the display and the system awake while a screen that runs or prepares an update is open.
// The desktop's inhibition holds for as long as it is asked for, so no worker has to renew it
// periodically: the guard asks when it is made and lets go when it ends. User-interface thread only.
#include "platform/Ui.h"

namespace screens {

class KeepAwake {
  public:
    KeepAwake() { platform::UiKeepAwake(true); }
    ~KeepAwake() { platform::UiKeepAwake(false); }
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;
};

} // namespace screens
