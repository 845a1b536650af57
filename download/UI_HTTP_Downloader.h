#pragma once
// Fetches one file from the update server into a local file with one GET, continuing a partial
// local file with a Range request. Blocking, on the caller's thread; watches DownloadState and
// the quit flag between chunks.
//
// Only a 206 answer whose range starts at the local size is appended; a 200 answer starts the
// file again from byte 0; any other status writes nothing and leaves the partial file as it was.
#include "service/ServiceEndpoint.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace download {

class UI_HTTP_Downloader {
  public:
    UI_HTTP_Downloader() = default;
    virtual ~UI_HTTP_Downloader() = default;

    // The service it fetches from: its host, scheme, CA bundle and floor speed. A downloader
    // never given one uses ServiceEndpoint's defaults.
    void SetEndpoint(const service::ServiceEndpoint& endpoint);
    void SetHost(std::string_view host); // "host[:port]", at most 511 characters
    const char* Host() const { return m_host; }
    // "https" or "http"; empty (the default) takes the endpoint's scheme.
    void SetScheme(std::string_view scheme) { m_scheme = std::string(scheme); }
    // For the files of a server list, whose size is known exactly. An answer that goes on past
    // the expected size fails with DL_ERR_TOO_LONG and empties the local file (the next try starts
    // from byte 0); and the transfer must end within TransferDeadlineSeconds of what is left to
    // fetch (else DL_ERR_CONNECT), so a trickling server cannot hold the batch for ever.
    void SetListedSize(bool on) { m_listedSize = on; }

    // objectPath: the address after the host, without a leading "/". Returns DL_OK or one of the
    // DL_ERR_ codes (DownloadTypes.h). Virtual so that tests can stand in for the network.
    virtual int Download(std::string_view objectPath, std::string_view localPath, uint64_t expectedSize,
                         bool resume);

    // The CRC-32 and size of the local file as the last Download left it, computed from the bytes
    // as they were written (for a resumed file, the part already there is read once first), so
    // the file need not be read again. False when the last call did not end with DL_OK or the
    // value is not known.
    virtual bool TransferCrc(uint32_t* crc, uint64_t* size) const;

    // Parallel transfers of one batch share `halt`: once it is set, this transfer ends at its next
    // chunk with DL_ERR_HALTED, quietly. A failure this transfer would tell the user about (a
    // message and DL_EVT_PAUSED) sets it, and is told only by the first transfer to set it.
    void SetHalt(std::atomic<bool>* halt) { m_halt = halt; }

  protected:
    void SetTransferCrc(bool known, uint32_t crc, uint64_t size);
    bool Halted() const { return m_halt && m_halt->load(); }

  private:
    char m_host[512] = {};
    std::string m_scheme;
    service::ServiceEndpoint m_endpoint;
    std::atomic<bool>* m_halt = nullptr;
    bool m_listedSize = false;
    bool m_crcKnown = false;
    uint32_t m_crc = 0;
    uint64_t m_crcSize = 0;
};

// The time a listed file may take: a grace for connecting and slow starts, plus its bytes at the
// floor speed (the endpoint's minDownloadSpeed, bytes per second). 0 (no deadline) for a floor of 0.
long TransferDeadlineSeconds(uint64_t bytes, uint64_t floorBytesPerSecond);
// The grace, 60 s unless a test shortens it.
void SetTransferDeadlineGrace(long seconds);

// True when the bytes (up to their first zero byte) contain one of the servers' not-found pages.
bool ContainsNotFoundPage(const uint8_t* data, size_t size);

} // namespace download
