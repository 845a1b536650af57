/*
 * Flattens the arguments into one text and looks for the close request in its last word.
 */
#include "tray/TrayCommandLine.h"

namespace tray {

std::string JoinArguments(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    return text;
}

bool AsksToClose(std::string_view arguments) {
    // A trailing blank leaves an empty last word, so "close " does not ask to close.
    const size_t blank = arguments.rfind(' ');
    const std::string_view last = blank == std::string_view::npos ? arguments : arguments.substr(blank + 1);
    return last.find("close") != std::string_view::npos;
}

} // namespace tray
