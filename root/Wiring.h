#pragma once
// Fills the shell's seams with the subsystems of the program.
#include "root/CMainWindow.h"
#include "root/CTrovaCNS_App.h"

namespace app {

void WireShell();
StartHooks MakeStartHooks();
ViewHooks MakeViewHooks();

} // namespace app
