#pragma once
// The toolkit's folder table and its path builders. The names passed start with "\\"
// ("\\zq-pell2021.uib"). Each builder returns its own buffer, which its next call overwrites, so
// callers copy the text when they keep it.
#include <string>
#include <string_view>

// The app folder holds what the program writes (logs, the default Download folder): the program
// folder, or the user's own folder for a program installed for the system.
void UI_SetAppFolder(std::string_view folder);   // no trailing separator
void UI_SetDataFolder(std::string_view folder);  // program folder + "\\HALVIK"
void UI_SetImageSubfolder(std::string_view sub); // "\\IMAGE"
void UI_SetSaveFolder(std::string_view folder);  // app folder + "\\Save"

const std::string& UI_AppFolder();
const std::string& UI_DataFolder();

const char* UI_AppPath(std::string_view name); // '/' becomes '\\'
const char* UI_ImagePath(std::string_view name);
const char* UI_SavePath(std::string_view name); // '/' becomes '\\'

// 1 when a file-system object exists at the path (any attributes), else 0.
int UI_FileExists(std::string_view path);
