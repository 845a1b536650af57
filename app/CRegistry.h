#pragma once
// The program's settings key wrapper: one open key with open, create, read, write and close.
#include "base/XREGKEY.h"

#include <optional>
#include <string>

namespace app {

inline constexpr const char* kSettingsKey = "Software\\MirevoQRNB\\Updater\\reserved\\";

class CRegistry {
  public:
    bool OpenForRead() { return m_key.Open(XREGKEY::kCurrentUser, kSettingsKey) == 1; }
    bool OpenForWrite() { return m_key.OpenOrCreate(XREGKEY::kCurrentUser, kSettingsKey) == 1; }
    void Close() { m_key.Close(); }
    // The stored text, exactly as written; nullopt when the value is absent.
    std::optional<std::string> Read(const char* name) const { return m_key.ReadValue(name); }
    bool Write(const char* name, const std::string& value) {
        return m_key.WriteString(name, value.c_str()) == 1;
    }

  private:
    XREGKEY m_key;
};

} // namespace app
