/*
 * Offers registry-style calls on top of a platform::SettingsKey. Values are stored as text,
 * numbers in decimal. A successful Open or OpenOrCreate must come before reading or writing
 * values; on a closed key reads fall back and writes return 0. Both open methods record m_path
 * before they try the key, and DeleteKey builds on that path.
 */
#include "base/XREGKEY.h"

#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::string XREGKEY::KeyPath(const char* subkey, const char* child) {
    std::string path = subkey ? subkey : "";
    if (child && *child) {
        // Adds a backslash only when needed, so "A" and "A\" with child "B" both give "A\B".
        if (!path.empty() && path.back() != '\\')
            path += '\\';
        path += child;
    }
    return path;
}

int XREGKEY::Open(Root, const char* subkey, const char* child) {
    m_path = KeyPath(subkey, child);
    if (child && *child) {
        // With a child the design creates it under an existing parent.
        platform::SettingsKey parent;
        // Opened only to prove that the parent exists; without it the call returns 0 and creates
        // no child.
        if (!parent.Open(KeyPath(subkey, nullptr)))
            return 0;
        return m_key.OpenOrCreate(m_path) ? 1 : 0;
    }
    return m_key.Open(m_path) ? 1 : 0;
}

int XREGKEY::OpenOrCreate(Root, const char* subkey, const char* child) {
    m_path = KeyPath(subkey, child);
    return m_key.OpenOrCreate(m_path) ? 1 : 0;
}

int XREGKEY::ReadString(const char* name, const char* defaultValue, char* buffer, int size) const {
    if (!buffer || size <= 0)
        return 0;
    std::string value = defaultValue ? defaultValue : "";
    if (m_key.IsOpen()) {
        // A stored empty text replaces the default here, whereas ReadDword treats it as absent.
        if (auto stored = m_key.ReadString(name ? name : ""))
            value = *stored;
    }
    // Leaves room for the terminator: with size 5, "ABCDEF" is cut to "ABCD" and 4 is returned.
    size_t n = std::min(value.size(), static_cast<size_t>(size - 1));
    memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

std::optional<std::string> XREGKEY::ReadValue(const char* name) const {
    if (!m_key.IsOpen())
        return std::nullopt;
    return m_key.ReadString(name ? name : "");
}

uint32_t XREGKEY::ReadDword(const char* name, uint32_t defaultValue) const {
    if (!m_key.IsOpen())
        return defaultValue;
    auto stored = m_key.ReadString(name ? name : "");
    if (!stored || stored->empty())
        return defaultValue;
    // Reads leading decimal digits: "12abc" gives 12. Text without digits gives 0, not the
    // default.
    return static_cast<uint32_t>(strtoul(stored->c_str(), nullptr, 10));
}

int XREGKEY::WriteString(const char* name, const char* value) {
    if (!m_key.IsOpen())
        return 0;
    return m_key.WriteString(name ? name : "", value ? value : "") ? 1 : 0;
}

int XREGKEY::WriteDword(const char* name, uint32_t value) {
    // The temporary string lives until WriteString returns, so the pointer stays valid throughout
    // the call.
    return WriteString(name, std::to_string(value).c_str());
}

int XREGKEY::DeleteValue(const char* name) {
    if (!m_key.IsOpen())
        return 0;
    return m_key.DeleteValue(name ? name : "") ? 1 : 0;
}

int XREGKEY::DeleteKey(const char* name) {
    // Works on the path from the last open call and needs no open key. A null or empty name means
    // the key at m_path itself.
    std::string file = platform::SettingsKey::FileForKey(KeyPath(m_path.c_str(), name));
    return platform::DeleteFile(file) == platform::kOk ? 1 : 0;
}
