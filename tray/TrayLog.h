#pragma once
// The tray program's trace lines go to standard error, one write per line. It shows the user
// nothing of its own.
#include <string_view>

namespace tray {

void TrayLog(std::string_view line);

} // namespace tray
