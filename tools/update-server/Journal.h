#pragma once
// The server's journal: one JSON object per line for every call it answered, so that tests and
// demos can check what a client sent. Lines are written whole and flushed at once.
#include <json/json.h>

#include <fstream>
#include <mutex>
#include <string>

namespace updateserver {

class Journal {
  public:
    bool Open(const std::string& path); // appends; an empty path keeps the journal off
    void Write(const Json::Value& entry);

  private:
    std::mutex m_mutex;
    std::ofstream m_out;
};

} // namespace updateserver
