#pragma once
// A streaming HTTP(S) GET for file downloads: the answer's status line and Content-Range are
// handed to the sink before the first body byte, then the body arrives in chunks of at most the
// buffer size. The sink decides what to keep; returning false from either call ends the transfer
// at once (kAborted). Certificate checks are always on. Blocking; runs on the caller's thread and
// keeps no state between calls. Nothing here throws.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpDownloadRequest {
    std::string url;                  // full address, sent as it is (no percent-encoding added)
    std::string userAgent;            // the session's agent name, sent unless a header line
                                      // names its own User-Agent
    std::vector<std::string> headers; // "Name: value" lines
    std::string caFile;               // extra CA bundle; empty: the system's store only
    size_t bufferSize = 20480;        // largest chunk handed to the sink
    long connectTimeoutSeconds = 30;  // time allowed to connect (TLS included)
    long stallTimeoutSeconds = 60;    // a transfer that moves no byte for this long fails
    long deadlineSeconds = 0;         // the whole exchange must end within this; 0: no deadline
    // Polled between chunks and while the transfer waits for data; true ends it (kAborted).
    std::function<bool()> shouldAbort;
};

struct HttpResponseHead {
    int status = 0;               // 200, 206, 404, 416, ...
    bool hasContentRange = false; // a "Content-Range: bytes a-b/n" header was present
    uint64_t rangeFirst = 0;      // a
    uint64_t rangeLast = 0;       // b
    int64_t rangeTotal = -1;      // n, −1 for "*"
    int64_t contentLength = -1;   // −1 when the server sent none
    std::string etag;             // the "ETag" as sent (quotes included), empty when none
    std::string lastModified;     // the "Last-Modified" as sent, empty when none
};

class HttpDownloadSink {
  public:
    virtual ~HttpDownloadSink() = default;
    // Called once per answer, before any body byte (also for an answer without a body).
    virtual bool OnHead(const HttpResponseHead& head) = 0;
    virtual bool OnChunk(const uint8_t* data, size_t size) = 0;
    // Called after the chunks of one receive, also when one of them ended the transfer. Their
    // bytes lie side by side and stay valid until this returns, not after: a sink may keep
    // pointers to them until here instead of copying them. False ends the transfer.
    virtual bool OnReceived() { return true; }
};

enum class HttpDownloadResult {
    kOk,            // the whole answer was received (whatever its status)
    kAborted,       // the sink or shouldAbort ended the transfer
    kConnectError,  // resolving, connecting or the TLS handshake failed
    kTransferError, // sending or receiving failed, the connection was cut, it stalled or it
                    // passed its deadline
};

// errorText (optional) receives the client's reason on failure.
HttpDownloadResult HttpDownload(const HttpDownloadRequest& request, HttpDownloadSink& sink,
                                std::string* errorText = nullptr);

} // namespace platform
