#pragma once
// Paths and drives as the user knows them. A folder on the computer is shown as the user's system
// writes it ("/home/kim/MirevoQRNB/Download/ALDER_AL24"), never in the program's own drive-letter
// form; a medium keeps its drive letter and label ("E: [NAVI]"), the names it has on the
// computer's drive list; a path inside an update is shown with the system's separator.
#include <cstdint>
#include <string>
#include <string_view>

namespace screens {

// A program-form path ("C:\\home\\kim\\Download", "E:\\NAVI\\map.dat", "\\NAVI\\map.dat").
std::string ShownPath(std::string_view programPath);

// A folder on the computer or a medium: as ShownPath, but a folder written without a drive letter
// ("\\home\\kim\\Download", how a download folder set in the system's own form is kept) is
// shown whole, with its leading separator.
std::string ShownFolder(std::string_view programFolder);

// "E: [NAVI]"; "E:" alone without a label.
std::string ShownDrive(std::string_view root, std::string_view label);

// One drive of the drive lists, by letter, label and size: "E: [NAVI]  14.83 GB".
std::string ShownDriveRow(std::string_view root, std::string_view label, uint64_t totalBytes);

} // namespace screens
