#pragma once
// The desktop's own folder chooser (xdg-desktop-portal through zenity or kdialog when present).
#include <string>
#include <string_view>

namespace platform {

enum class PickResult { Chosen, Cancelled, Unavailable };

// initial and the result are host paths. Blocks the calling (UI) thread while the chooser is open.
PickResult PickFolder(std::string_view title, std::string_view initial, std::string& chosen);

} // namespace platform
