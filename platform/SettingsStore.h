#pragma once
// The settings store that stands in for the registry: one INI-style file per key below
// ConfigFolder(). Values are read back exactly as written (no trimming). Writes replace the file
// atomically, so a concurrent reader sees the old or the new key, never a half-written one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SettingsKey {
  public:
    // Opens an existing key ("Software\\MirevoQRNB\\Updater\\reserved\\"); false when it does not exist
    // or cannot be read.
    bool Open(std::string_view keyPath);
    // Opens or creates the key for writing; false when its folder cannot be written.
    bool OpenOrCreate(std::string_view keyPath);
    void Close();
    bool IsOpen() const { return m_open; }

    std::optional<std::string> ReadString(std::string_view name) const;
    bool WriteString(std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view name);

    // The file that holds a key (tests and diagnostics).
    static std::string FileForKey(std::string_view keyPath);

  private:
    bool Load();
    bool Save();
    bool m_open = false;
    bool m_writable = false;
    std::string m_file;
    std::string m_keyPath;
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace platform
