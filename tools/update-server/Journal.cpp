/*
 * Appends JSON entries to a file, one per line; Write does nothing while no file is open, which is
 * how an empty path turns the journal off.
 */
#include "tools/update-server/Journal.h"

#include <memory>
#include <sstream>

namespace updateserver {

bool Journal::Open(const std::string& path) {
    if (path.empty())
        return true;
    m_out.open(path, std::ios::app | std::ios::binary);
    return static_cast<bool>(m_out);
}

void Journal::Write(const Json::Value& entry) {
    Json::StreamWriterBuilder builder;
    // Without indentation the writer adds no line breaks, which one entry per line depends on.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    std::string line = Json::writeString(builder, entry);
    std::lock_guard lock(m_mutex);
    if (!m_out.is_open())
        return;
    m_out << line << '\n';
    m_out.flush();
}

} // namespace updateserver
