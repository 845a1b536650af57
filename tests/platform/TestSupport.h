#pragma once
// Temporary folders and small file helpers for the platform tests.
#include <string>

namespace platform_test {

// A fresh folder below the system's temp folder, removed with everything in it at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};

// Puts back the volume sources every test starts with (only "/" mounted, nothing declared).
void RestoreTestVolumes();

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

} // namespace platform_test
