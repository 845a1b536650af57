// libcurl backend of the streaming download. The header callback collects the status line and
// Content-Range of the final answer; the first body byte (or the end of an empty answer) hands
// them to the sink, so the caller can decide before anything is written.
#include "platform/HttpDownload.h"
#include "platform/posix/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace platform {
namespace {

constexpr size_t kReceiveBufferBytes = 256 * 1024;

// State of one download, shared by the libcurl callbacks and HttpDownload. The request and the
// sink are borrowed and must outlive the transfer. headDelivered keeps OnHead to a single call;
// aborted tells a stop asked for by the caller or the sink from a failure of the network.
struct Transfer {
    const HttpDownloadRequest* request = nullptr;
    HttpDownloadSink* sink = nullptr;
    HttpResponseHead head;
    bool headDelivered = false;
    bool aborted = false;
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // tolower is undefined for negative values, so bytes above 127 go through unsigned char
        // first.
        if (std::tolower(static_cast<unsigned char>(text[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // libcurl hands over header lines with their line ending, which must not end up in a stored
    // value.
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Decimal digits only, without sign or blanks, that fit 63 bits: "-5" and "12abc" are no number.
bool ParseDigits(std::string_view text, uint64_t* out) {
    // Eighteen digits stay below 10^18 and so below 2^63: the loop cannot overflow, and callers
    // may cast the result to int64_t.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    uint64_t value = 0;
    for (const char c : text)
        value = value * 10 + static_cast<uint64_t>(c - '0');
    *out = value;
    return true;
}

// "bytes a-b/n" or "bytes a-b/*" with a <= b; anything else leaves hasContentRange false.
void ParseContentRange(std::string_view value, HttpResponseHead& head) {
    std::string_view text = Trim(value);
    if (!StartsWithNoCase(text, "bytes "))
        return;
    text.remove_prefix(6);
    const size_t dash = text.find('-'), slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return;
    uint64_t first = 0, last = 0, total = 0;
    const std::string_view totalText = text.substr(slash + 1);
    const bool unknownTotal = totalText == "*";
    if (!ParseDigits(text.substr(0, dash), &first) ||
        !ParseDigits(text.substr(dash + 1, slash - dash - 1), &last) || last < first ||
        (!unknownTotal && !ParseDigits(totalText, &total)))
        return;
    head.hasContentRange = true;
    head.rangeFirst = first;
    head.rangeLast = last;
    head.rangeTotal = unknownTotal ? -1 : static_cast<int64_t>(total);
}

// Called by libcurl once per header line. The data has no terminating zero, hence the view with an
// explicit length. Returning anything but the full byte count would end the transfer.
size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    std::string_view line(data, bytes);
    if (StartsWithNoCase(line, "HTTP/")) {
        // A new status line (after a 100 Continue, for instance) starts a new answer.
        t->head = HttpResponseHead{};
        const size_t space = line.find(' ');
        // In "HTTP/1.1 206 Partial Content" the space is at index 8, so the three characters from
        // index 9 give 206.
        if (space != std::string_view::npos)
            t->head.status = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    } else if (StartsWithNoCase(line, "Content-Range:")) {
        // The number passed to substr here and in the branches below is the length of the matched
        // name with its colon.
        ParseContentRange(line.substr(14), t->head);
    } else if (StartsWithNoCase(line, "ETag:")) {
        t->head.etag = std::string(Trim(line.substr(5)));
    } else if (StartsWithNoCase(line, "Last-Modified:")) {
        t->head.lastModified = std::string(Trim(line.substr(14)));
    } else if (StartsWithNoCase(line, "Content-Length:")) {
        uint64_t length = 0;
        // A length that is not a plain number is stored as -1, which keeps it apart from a real
        // length of 0.
        t->head.contentLength =
            ParseDigits(Trim(line.substr(15)), &length) ? static_cast<int64_t>(length) : -1;
    }
    return bytes;
}

// Reached from OnBody with the first body bytes, or from HttpDownload when no body came. The flag
// is set before the sink is asked, so OnHead runs once even if it refuses; a refusal is recorded
// in aborted.
bool DeliverHead(Transfer& t) {
    if (t.headDelivered)
        return true;
    t.headDelivered = true;
    if (!t.sink->OnHead(t.head)) {
        t.aborted = true;
        return false;
    }
    return true;
}

// Splits what libcurl received into chunks for the sink, then calls OnReceived once for the whole
// block. Returning 0 for a block that has bytes makes libcurl stop with a write error, which
// HttpDownload reports as kAborted because the flag is set.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (!DeliverHead(*t))
        return 0;
    // A bufferSize of 0 would leave the loop below standing still, so the step is at least one
    // byte.
    const size_t step = std::max<size_t>(1, t->request->bufferSize);
    bool go = true;
    // With a bufferSize of 65536, a block of 150000 bytes goes out as 65536, 65536 and 18928.
    // shouldAbort is asked before each chunk, so a stop takes effect within a block too.
    for (size_t done = 0; go && done < bytes; done += step) {
        go = !(t->request->shouldAbort && t->request->shouldAbort()) &&
             t->sink->OnChunk(reinterpret_cast<const uint8_t*>(data) + done, std::min(step, bytes - done));
    }
    // The chunks taken before an abort are the sink's too.
    if (!t->sink->OnReceived() || !go) {
        t->aborted = true;
        return 0;
    }
    return bytes;
}

// libcurl also calls this while no data arrives, so an abort is noticed during connecting or a
// stall, when OnBody does not run. A non-zero result ends the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (t->request->shouldAbort && t->request->shouldAbort()) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

// Errors that mean no usable connection came about. A timeout is not among them, so even one
// during connecting is reported as kTransferError.
bool IsConnectError(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return true;
    default:
        return false;
    }
}

// Owns the handle and the header list together. libcurl does not copy the list given to
// CURLOPT_HTTPHEADER, so it has to live until the transfer is over.
struct CurlEasy {
    CURL* handle = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlEasy() {
        curl_slist_free_all(headers);
        if (handle)
            curl_easy_cleanup(handle);
    }
};

void Configure(CurlEasy& easy, const HttpDownloadRequest& request, Transfer& t) {
    CURL* h = easy.handle;
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A redirect is not followed: its 3xx status reaches the sink's OnHead like any other answer.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY, ""); // direct, like the service calls: no proxy from the environment
    curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(h, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    // Together with the next option this ends a transfer that stays below one byte per second for
    // stallTimeoutSeconds. A slow download that keeps moving is not cut off by it.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    // Without a positive deadline no limit is set on the total time.
    if (request.deadlineSeconds > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT, request.deadlineSeconds);
    // The receive buffer is larger than the chunks handed on: fewer reads from the socket.
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, static_cast<long>(kReceiveBufferBytes));
    // A User-Agent line among the headers replaces the agent name, as the lines are added
    // after the session's defaults.
    if (!request.userAgent.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, request.userAgent.c_str());
    for (const std::string& line : request.headers)
        easy.headers = curl_slist_append(easy.headers, line.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, easy.headers);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // libcurl leaves the progress callback off by default; without this line OnProgress would not
    // be called.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
}

} // namespace

// Blocks until the transfer ends; the callbacks run inside curl_easy_perform. kOk means that the
// answer arrived and the sink took it, not that the status was a success: a 404 is handed to the
// sink in the same way.
HttpDownloadResult HttpDownload(const HttpDownloadRequest& request, HttpDownloadSink& sink,
                                std::string* errorText) {
    EnsureCurlGlobalInit();

    CurlEasy easy;
    if (!easy.handle) {
        if (errorText)
            *errorText = "curl_easy_init failed";
        return HttpDownloadResult::kConnectError;
    }
    Transfer t;
    t.request = &request;
    t.sink = &sink;
    char reason[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy.handle, CURLOPT_ERRORBUFFER, reason);
    Configure(easy, request, t);

    const CURLcode code = curl_easy_perform(easy.handle);
    // Checked before the code, because a requested stop also comes back from libcurl as an error.
    if (t.aborted)
        return HttpDownloadResult::kAborted;
    if (code != CURLE_OK) {
        if (errorText)
            *errorText = reason[0] ? reason : curl_easy_strerror(code);
        // Once a status line has arrived the server was reached, so any later failure counts as a
        // transfer error.
        const bool connecting = !t.headDelivered && t.head.status == 0;
        return (connecting && IsConnectError(code)) ? HttpDownloadResult::kConnectError
                                                    : HttpDownloadResult::kTransferError;
    }
    // An answer without a body still shows its head to the sink.
    if (!t.headDelivered) {
        // Falls back on libcurl's own record of the status when the header lines gave none.
        long status = 0;
        curl_easy_getinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status);
        if (t.head.status == 0)
            t.head.status = static_cast<int>(status);
        if (!DeliverHead(t))
            return HttpDownloadResult::kAborted;
    }
    return HttpDownloadResult::kOk;
}

} // namespace platform
