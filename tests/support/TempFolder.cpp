#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The locks that every user and login of the machine share go to a folder of this test process
// (and the programs it starts), never to the machine's own: tests write only below their folders.
class ProcessLockFolder {
  public:
    ProcessLockFolder() : m_owner(getpid()) {
        std::string pattern = (fs::temp_directory_path() / "mirevo-locks-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        setenv("MIREVO_LOCK_DIR", m_path.c_str(), 1);
    }
    ~ProcessLockFolder() {
        std::error_code ignored;
        if (getpid() == m_owner) // not in a forked child that ends through exit()
            fs::remove_all(m_path, ignored);
    }
    ProcessLockFolder(const ProcessLockFolder&) = delete;
    ProcessLockFolder& operator=(const ProcessLockFolder&) = delete;

  private:
    pid_t m_owner;
    fs::path m_path;
};

const ProcessLockFolder g_lockFolder;

} // namespace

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
