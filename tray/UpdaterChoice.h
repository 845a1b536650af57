#pragma once
// Which program the tray starts. The programs sit in the tray program's own folder; the names are
// the executables without the ".exe" suffix they carry on Windows.
#include <string>
#include <string_view>

namespace tray {

inline constexpr std::string_view kUpdaterProgram = "MirevoQRNB";  // this edition's updater
inline constexpr std::string_view kOtherEditionProgram = "Mirevo"; // the updater of the other editions

// "Open": this edition's updater when the tray program's own file name contains "QRNB"
// (case-sensitive), else the other editions' one.
std::string_view UpdaterForOpen(std::string_view trayProgramName);

// A medium's vehicle model code: exactly "ALDER" or "BIRCH" (the lines this edition serves) give
// this edition's updater, any other code the other editions' one.
std::string_view UpdaterForModel(std::string_view modelCode);

// folder + "\\" + program, in program form.
std::string ProgramPathIn(std::string_view folder, std::string_view program);

} // namespace tray
