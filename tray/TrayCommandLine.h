#pragma once
// The one command-line rule of the tray program: a start whose last word contains "close" only
// tells the running copies to quit.
#include <string>
#include <string_view>

namespace tray {

// The arguments (without the program name) as one text with single blanks between them: the form
// the rule reads, as the desktop hands a command line over.
std::string JoinArguments(int argc, const char* const* argv);

// True when the text after the last blank contains "close" (case-sensitive). So "close",
// "-x close" and "closed" ask for it; "Close", "close now" and "" do not.
bool AsksToClose(std::string_view arguments);

} // namespace tray
