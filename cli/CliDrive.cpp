/*
 * Turns a drive or folder given on the command line into the program's backslash path form and
 * joins names below it. Text with a colon as its second character counts as a drive; other text is
 * made absolute and converted.
 */
#include "cli/CliDrive.h"

#include "base/PathRules.h"
#include "platform/Paths.h"

#include <filesystem>

namespace cli {

namespace {

bool IsDriveForm(const std::string& text) {
    return text.size() >= 2 && text[1] == ':';
}

std::string ProgramFormOfFolder(const std::string& folder) {
    std::error_code ignored;
    return platform::ToProgramPath(std::filesystem::absolute(folder, ignored).string());
}

} // namespace

// Returns an empty string unless the argument is a whole drive: "E:" and "E:\" qualify directly,
// while a folder must convert to a three-character root.
std::string DriveRootArgument(const std::string& argument) {
    if (IsDriveForm(argument) && (argument.size() == 2 || argument == argument.substr(0, 2) + "\\"))
        return base::DriveRootForm(argument.substr(0, 2));
    const std::string program = ProgramFormOfFolder(argument);
    return program.size() == 3 && program[1] == ':' ? program : std::string();
}

std::string MediumRootArgument(const std::string& argument) {
    if (IsDriveForm(argument))
        return argument.size() == 2 ? argument + "\\" : argument;
    return ProgramFormOfFolder(argument);
}

// Adds a backslash only where root lacks one: "E:\" and "E:" both give "E:\F" for "F".
std::string UnderRoot(const std::string& root, const char* relative) {
    return root + (!root.empty() && root.back() == '\\' ? "" : "\\") + relative;
}

} // namespace cli
