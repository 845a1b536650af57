#pragma once
// The console of a command-line program: Ctrl-C as a flag to poll, and whether output goes to a
// terminal (for progress bars).
namespace platform {

// From now on an interrupt (Ctrl-C) or termination request only sets the flag; the program polls
// it and ends its work cooperatively. A second interrupt ends the program at once.
void InstallInterruptFlag();
bool InterruptRequested();
// True when standard output (1) or standard error (2) is a terminal.
bool IsTerminal(int stream);

// The debugger output of this platform, standard error: trace lines go there as they go to the
// debug logs. On by default; a command-line tool that keeps standard error for its own messages
// turns it off (and on for its --verbose). Any thread.
void SetDebugEcho(bool on);
void DebugEcho(const char* text); // written as given, while on

} // namespace platform
