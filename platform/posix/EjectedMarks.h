#pragma once
// The marks of ejected declared volumes, kept in "<declarations>.ejected" so that every process
// sees a simulated card gone once it was ejected. One line per mark: "E<tab>folder<tab>identity",
// the identity being the folder's device, inode and birth time (change time where the file
// system keeps no birth). A mark covers the volume while the folder is that same folder (one made
// anew is a fresh card) and while the declarations were not written again after it.
#include <string>
#include <vector>

namespace platform::detail {

struct EjectedMark {
    char letter = 0;
    std::string folder;
    std::string identity;
};

// "dev:inode:birth" of a host folder, empty when it cannot be read.
std::string FolderIdentity(const std::string& folder);

// The marks of the file that still count: lines that do not parse are skipped, and all of them
// when the declarations file was written after the marks file.
std::vector<EjectedMark> ReadEjectedMarks(const std::string& marksPath, const std::string& declarationsPath);

// True when a mark names the letter and folder and the folder is still the one marked.
bool IsMarkedEjected(const std::vector<EjectedMark>& marks, char letter, const std::string& folder);

// The file's text with a mark for letter and folder added and the marks that no longer cover
// their folder dropped (so the file does not grow).
std::string WithEjectedMark(const std::vector<EjectedMark>& marks, char letter, const std::string& folder);

} // namespace platform::detail
