#pragma once
// Command line of update-server and its fault-injection switches.
#include <cstdint>
#include <string>
#include <vector>

namespace updateserver {

struct ServerOptions {
    std::string content; // content folder (layout in README.md)
    std::string bind = "127.0.0.1";
    int port = 0; // 0: an ephemeral port
    bool https = false;
    std::string cert, key; // PEM files for --https
    std::string journal;   // JSON lines of sessions, reports and downloads
    std::string portFile;  // the bound port is written here once listening

    // Faults of file downloads; only for files whose list path contains faultPath (all when empty),
    // and only for the first faultTimes such downloads (−1: every one).
    int64_t cutAfter = -1;    // close the connection after this many body bytes
    bool notFound = false;    // 404 with a not-found page
    bool notFound200 = false; // 200 with a not-found page as body
    bool error500 = false;
    bool ignoreRanges = false; // always 200 with the whole file
    int64_t throttle = 0;      // bytes per second, 0: unlimited
    int64_t latencyMs = 0;     // every answer waits this long first, as over a slow link
    int64_t slowExitMs = 0;    // the result report and the session's end wait this long first
    int64_t longBody = 0;      // this many bytes more than the file holds (no Content-Length)
    bool endlessBody = false;  // a body that never ends (no Content-Length)
    std::string faultPath;
    int faultTimes = -1;

    // Faults of the service calls.
    std::string wrongCrc;  // file lists give a wrong CRC for paths containing this ("*": all)
    int failModelList = 0; // the first N model-list calls answer 500
    // File lists answer 200 with no readable list ("html", "truncated", "deep": nested JSON), with
    // none of the files ("empty"), with the first entry without its CRC ("missing-crc") or with a
    // null date ("null-date"), or with every CRC as a signed decimal string ("signed-crc").
    std::string badList;
};

// Parses argv; false with a message in error when the line is not valid (usage given by Usage()).
bool ParseServerOptions(const std::vector<std::string>& args, ServerOptions& options, std::string& error);
const char* ServerUsage();

} // namespace updateserver
