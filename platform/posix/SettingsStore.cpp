// The settings store: one INI-style file per key below ConfigFolder().
//
// File name: the key path's components (split at '\\', empty ones dropped) joined with '_', each
// byte outside [A-Za-z0-9.-] written as %XX (so '_' and '/' can never come from a name), plus
// ".ini". "Software\\MirevoQRNB\\Updater\\reserved\\" → "Software_MirevoQRNB_Updater_reserved.ini".
//
// Content: a "[key path]" line, then one "name=value" line per value. Names and values escape '\\'
// as "\\\\", line breaks and other control bytes as "\\n", "\\r", "\\t" or "\\xHH"; names also
// escape '=', and blanks at either end of a value are written as "\\x20" / "\\x09" so that an
// editor that trims lines cannot change them. Any byte string therefore reads back as written. A
// damaged file yields the lines that still parse; anything else in it is ignored.
#include "platform/SettingsStore.h"

#include "platform/Files.h"
#include "platform/Paths.h"

#include <cctype>
#include <sys/stat.h>

namespace platform {

namespace {

constexpr size_t kMaxFileBytes = 1u << 20;

char HexDigit(unsigned v) {
    return "0123456789ABCDEF"[v & 15];
}

std::string Escape(std::string_view text, bool isName) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool edge = i == 0 || i + 1 == text.size();
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c < 0x20 || c == 0x7f || (isName && (c == '=' || c == '[' || c == ';' || c == '#')) ||
                 (edge && (c == ' ' || c == '\t'))) {
            out += "\\x";
            out += HexDigit(c >> 4);
            out += HexDigit(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// Unknown or cut escapes are kept as they stand: a damaged line still gives its text.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const char k = text[i + 1];
        if (k == '\\')
            out += '\\', ++i;
        else if (k == 'n')
            out += '\n', ++i;
        else if (k == 'r')
            out += '\r', ++i;
        else if (k == 't')
            out += '\t', ++i;
        else if (k == 'x' && i + 3 < text.size() && HexValue(text[i + 2]) >= 0 &&
                 HexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FileNamePart(std::string_view component) {
    std::string out;
    for (const char ch : component) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '.' || c == '-') {
            out += ch;
        } else {
            out += '%';
            out += HexDigit(c >> 4);
            out += HexDigit(c);
        }
    }
    return out;
}

} // namespace

std::string SettingsKey::FileForKey(std::string_view keyPath) {
    std::string name;
    size_t pos = 0;
    while (pos <= keyPath.size()) {
        size_t end = keyPath.find('\\', pos);
        if (end == std::string_view::npos)
            end = keyPath.size();
        if (end > pos) {
            if (!name.empty())
                name += '_';
            name += FileNamePart(keyPath.substr(pos, end - pos));
        }
        pos = end + 1;
    }
    if (name.empty())
        name = "%root";
    return ConfigFolder() + "/" + name + ".ini";
}

bool SettingsKey::Load() {
    m_values.clear();
    std::string text;
    if (ReadFileToString(m_file, text, kMaxFileBytes) != kOk)
        return false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1); // edited on another system
        if (line.empty() || line[0] == '[' || line[0] == ';' || line[0] == '#')
            continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos || eq == 0)
            continue;
        m_values[Unescape(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
    }
    return true;
}

bool SettingsKey::Open(std::string_view keyPath) {
    Close();
    m_file = FileForKey(keyPath);
    m_keyPath = std::string(keyPath);
    if (!Load())
        return false;
    m_open = true;
    m_writable = true;
    return true;
}

bool SettingsKey::OpenOrCreate(std::string_view keyPath) {
    Close();
    m_file = FileForKey(keyPath);
    m_keyPath = std::string(keyPath);
    if (CreateFolderTree(ConfigFolder()) != kOk)
        return false;
    if (!Load()) {
        if (!Save())
            return false;
    }
    m_open = true;
    m_writable = true;
    return true;
}

void SettingsKey::Close() {
    m_open = false;
    m_writable = false;
    m_values.clear();
}

std::optional<std::string> SettingsKey::ReadString(std::string_view name) const {
    if (!m_open)
        return std::nullopt;
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

// Writes re-read the file first, so that values another writer stored meanwhile are kept.
bool SettingsKey::WriteString(std::string_view name, std::string_view value) {
    if (!m_open || !m_writable || name.empty())
        return false;
    Load();
    m_values[std::string(name)] = std::string(value);
    return Save();
}

bool SettingsKey::DeleteValue(std::string_view name) {
    if (!m_open || !m_writable)
        return false;
    Load();
    const auto it = m_values.find(name);
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return Save();
}

bool SettingsKey::Save() {
    std::string text = "[" + Escape(m_keyPath, false) + "]\n";
    for (const auto& [name, value] : m_values)
        text += Escape(name, true) + "=" + Escape(value, false) + "\n";
    return WriteFileAtomic(m_file, text) == kOk;
}

} // namespace platform
