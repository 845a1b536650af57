#pragma once
// Processes: run a program and wait for its exit code, start one without waiting, and open a
// document with the desktop's default program.
#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (a host path or a name found on PATH) and waits; returns the exit code, or -1 when
// it could not be started or was killed by a signal.
int RunAndWait(const std::vector<std::string>& argv);
// The same, with what the program writes to its standard output and error in `output` (the first
// 64 KiB) instead of ours: a tool's chatter never lands in our own output.
int RunAndWait(const std::vector<std::string>& argv, std::string& output);
// Starts argv[0] detached; false when it could not be started.
bool StartDetached(const std::vector<std::string>& argv);
// Opens a document or folder with the desktop's default (xdg-open).
bool OpenWithDesktop(const std::string& path);

} // namespace platform
