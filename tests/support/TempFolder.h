#pragma once
// A fresh folder below the system's temporary folder, removed with everything in it at the end,
// and the whole-file reads and writes the tests make in such folders.
#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

class TempFolder {
  public:
    // The folder's name starts with `prefix`, so that a leftover one tells which test made it.
    explicit TempFolder(std::string_view prefix = "mirevo-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }
    // The host path of `relative` below the folder.
    std::string operator/(const std::string& relative) const { return (m_path / relative).string(); }
    // Writes a file below the folder (parents made) and returns its path.
    std::string Write(const std::string& relative, std::string_view bytes) const;

  private:
    std::filesystem::path m_path;
};

// Writes the whole file, making its parent folders.
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

} // namespace testsupport
