/*
 * Remembers ejected volumes as text lines tied to one particular folder, not just to its path.
 * Reading yields marks only while the marks file is no older than the declarations, and the check
 * recomputes the folder's identity to compare it with the stored one. The text with a new mark is
 * only returned; saving it is the caller's part.
 */
#include "EjectedMarks.h"

#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform::detail {

std::string FolderIdentity(const std::string& folder) {
    struct statx st {};
    if (statx(AT_FDCWD, folder.c_str(), 0, STATX_TYPE | STATX_INO | STATX_BTIME | STATX_CTIME, &st) != 0 ||
        !S_ISDIR(st.stx_mode))
        return {};
    // A removed folder's inode number is soon given to the next one: the time tells them apart.
    const statx_timestamp& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime;
    return std::to_string(st.stx_dev_major) + "," + std::to_string(st.stx_dev_minor) + ":" +
           std::to_string(static_cast<unsigned long long>(st.stx_ino)) + ":" + std::to_string(born.tv_sec) +
           "." + std::to_string(born.tv_nsec);
}

namespace {

std::vector<EjectedMark> ParseEjectedMarks(const std::string& text) {
    std::vector<EjectedMark> marks;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        const size_t first = line.find('\t');
        const size_t last = line.rfind('\t');
        // The letter must be one character, so the first tab is at 1; the last tab starts the
        // identity, so a folder may itself hold tabs. An empty line finds no tab and is skipped
        // before line[0] is read.
        if (first != 1 || last == first || line[0] < 'D' || line[0] > 'Z')
            continue;
        marks.push_back({line[0], line.substr(2, last - 2), line.substr(last + 1)});
    }
    return marks;
}

} // namespace

std::vector<EjectedMark> ReadEjectedMarks(const std::string& marksPath, const std::string& declarationsPath) {
    const FileInfo marks = GetFileInfo(marksPath);
    std::string text;
    if (!marks.exists || marks.writeTime < GetFileInfo(declarationsPath).writeTime ||
        ReadFileToString(marksPath, text, 1u << 20) != kOk)
        return {};
    return ParseEjectedMarks(text);
}

bool IsMarkedEjected(const std::vector<EjectedMark>& marks, char letter, const std::string& folder) {
    for (const EjectedMark& m : marks) {
        // FolderIdentity gives an empty text for an unreadable folder, so an empty identity must
        // not match, or a missing folder would look ejected.
        if (m.letter == letter && m.folder == folder && !m.identity.empty() &&
            m.identity == FolderIdentity(folder))
            return true;
    }
    return false;
}

std::string WithEjectedMark(const std::vector<EjectedMark>& marks, char letter, const std::string& folder) {
    std::string text;
    for (const EjectedMark& m : marks) {
        // The old mark of the same letter and folder is left out, as a new one is appended below.
        const bool replaced = m.letter == letter && m.folder == folder;
        if (!replaced && IsMarkedEjected({m}, m.letter, m.folder))
            text += std::string(1, m.letter) + "\t" + m.folder + "\t" + m.identity + "\n";
    }
    return text + std::string(1, letter) + "\t" + folder + "\t" + FolderIdentity(folder) + "\n";
}

} // namespace platform::detail
