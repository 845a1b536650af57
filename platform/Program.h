#pragma once
// Facts about the running program.
namespace platform {

// The build's "PrivateBuild" number (a build setting), 0 when the build carries none.
int ProgramVersionNumber();

} // namespace platform
