#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        std::abort(); // no test can run without its folder
    m_path = pattern;
}

TempFolder::~TempFolder() {
    // Tests take permissions away (read-only media, unreadable files); give them back so that
    // everything below can go.
    std::error_code ignored;
    for (const auto& entry :
         fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, ignored)) {
        if (!entry.is_symlink())
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

std::string TempFolder::Write(const std::string& relative, std::string_view bytes) const {
    const fs::path file = m_path / relative;
    WriteFile(file, bytes);
    return file.string();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace testsupport
