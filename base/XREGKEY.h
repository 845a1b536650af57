#pragma once
// The toolkit's registry key wrapper, over the platform's settings store. Roots are kept for the
// callers' form; every key of this program lives under the current user.
#include "platform/SettingsStore.h"

#include <cstdint>
#include <optional>
#include <string>

class XREGKEY {
  public:
    enum Root { kCurrentUser = 0, kLocalMachine = 1 };

    int Open(Root root, const char* subkey, const char* child = nullptr);
    int OpenOrCreate(Root root, const char* subkey, const char* child = nullptr);
    // Copies the value (or the default) into buffer, cut to size − 1 characters; returns the count.
    int ReadString(const char* name, const char* defaultValue, char* buffer, int size) const;
    // The stored text exactly as written; nullopt when absent or the key is closed.
    std::optional<std::string> ReadValue(const char* name) const;
    uint32_t ReadDword(const char* name, uint32_t defaultValue) const;
    int WriteString(const char* name, const char* value);
    int WriteDword(const char* name, uint32_t value);
    int DeleteValue(const char* name);
    int DeleteKey(const char* name);
    void Close() { m_key.Close(); }
    bool IsOpen() const { return m_key.IsOpen(); }

  private:
    static std::string KeyPath(const char* subkey, const char* child);
    platform::SettingsKey m_key;
    std::string m_path;
};
