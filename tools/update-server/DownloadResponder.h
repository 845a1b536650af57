#pragma once
// The file downloads, "update/v1/updates/ID/map|firmware/files/downloads?path=/a/b": byte ranges
// ("Range: bytes=N-" or "bytes=N-M") with 206 and 416, and the download faults of ServerOptions.
// Only files of the update's list are served; a path with "." or ".." components is not found.
#include "tools/update-server/ContentStore.h"
#include "tools/update-server/FileListCache.h"
#include "tools/update-server/Journal.h"
#include "tools/update-server/ServerOptions.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

namespace updateserver {

struct ByteRange {
    uint64_t first = 0;
    std::optional<uint64_t> last; // inclusive; none for "N-"
};

// "bytes=N-" / "bytes=N-M"; none for anything else (the whole file is sent then).
std::optional<ByteRange> ParseRangeHeader(const std::string& value);

class DownloadResponder {
  public:
    DownloadResponder(const ServerOptions& options, const ContentStore& content, FileListCache& lists,
                      Journal& journal)
        : m_options(options), m_content(content), m_lists(lists), m_journal(journal) {}

    void Answer(const httplib::Request& req, httplib::Response& res);

  private:
    bool FaultApplies(const std::string& listPath);
    void Stream(httplib::Response& res, const ListedFile& file, uint64_t first, uint64_t length, bool fault);
    // The file's bytes from first on, then `extra` more (−1: without end), chunked, so no length
    // tells the client where the file ends.
    static void StreamOverlong(httplib::Response& res, const ListedFile& file, uint64_t first, int64_t extra);

    const ServerOptions& m_options;
    const ContentStore& m_content;
    FileListCache& m_lists;
    Journal& m_journal;
    std::atomic<int> m_faultsGiven{0};
};

} // namespace updateserver
