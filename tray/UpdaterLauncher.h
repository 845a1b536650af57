#pragma once
// Starting a program of the tray program's folder. Every failure is silent: the caller only learns
// whether something was started.
#include <functional>
#include <string>

namespace tray {

// Starts the program at a program-form path; false when it is missing or could not be started.
using StartProgram = std::function<bool(const std::string& programPath)>;

// The real start: a direct, detached start of the executable (the desktop's "open" of a program
// is running it). A missing file starts nothing.
bool StartProgramFile(const std::string& programPath);

} // namespace tray
