#pragma once
// Fetches one file from the update server into a local file with one GET, continuing a partial
// local file with a Range request. Blocking, on the caller's thread; watches DownloadState and
// the quit flag between chunks.
//
// Only a 206 answer whose range starts at the local size is appended; a 200 answer starts the
// file again from byte 0; any other status writes nothing and leaves the partial file as it was.
#include <cstdint>
#include <string>
#include <string_view>

namespace download {

class UI_HTTP_Downloader {
public:
    UI_HTTP_Downloader() = default;
    virtual ~UI_HTTP_Downloader() = default;

    void SetHost(std::string_view host);  // "host[:port]", at most 511 characters
    const char* Host() const { return m_host; }
    // "https" or "http"; empty (the default) takes the scheme setting.
    void SetScheme(std::string_view scheme) { m_scheme = std::string(scheme); }

    // objectPath: the address after the host, without a leading "/". Returns DL_OK or one of the
    // DL_ERR_ codes (DownloadTypes.h). Virtual so that tests can stand in for the network.
    virtual int Download(std::string_view objectPath, std::string_view localPath, uint64_t expectedSize,
                         bool resume);

private:
    char m_host[512] = {};
    std::string m_scheme;
};

// True when the bytes (up to their first zero byte) contain one of the servers' not-found pages.
bool ContainsNotFoundPage(const uint8_t* data, size_t size);

}  // namespace download
