/*
 * Performs a single HTTP request with libcurl and gathers the answer in memory. PerformHttpRequest
 * configures a fresh handle, then blocks in curl_easy_perform while the callbacks fill the
 * response through a Transfer that points at the caller's request and the local response. The
 * header list and the request body are not copied by libcurl, so both must stay alive and
 * unchanged until the transfer returns. Failures are reported inside the response, as a code and a
 * text.
 */
#include "platform/HttpRequest.h"
#include "platform/posix/CurlGlobal.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform {
namespace {

struct Transfer {
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t bytes = size * count;
    size_t limit = t->request->maxBodyBytes;
    std::string& body = t->response->body;
    // With a limit of 1000 and 900 bytes held, a block of 300 adds 100 and ends the transfer; a
    // body of exactly 1000 is not marked as truncated. The body never grows past the limit, so the
    // subtraction cannot wrap. A limit of 0 means no limit.
    if (limit != 0 && body.size() + bytes > limit) {
        body.append(data, limit - body.size());
        t->response->bodyTruncated = true;
        return 0; // ends the transfer; the caller keeps what fits
    }
    body.append(data, bytes);
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // An interim answer (100 Continue) is followed by the real one: keep only the last block.
    if (line.size() >= 5 && line.substr(0, 5) == "HTTP/")
        t->response->rawHeaders.clear();
    // Lines are kept as received, with their line endings and the blank line that closes the
    // block.
    t->response->rawHeaders.append(line);
    return line.size();
}

// A result of 1 makes libcurl stop with an error, so a cancelled request comes back with errorCode
// set.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return t->request->cancelled && t->request->cancelled() ? 1 : 0;
}

// Gives the key by which BuildHeaders finds duplicates: "Content-Type : x" and "content-type: y"
// both become "content-type".
std::string LowerName(std::string_view line) {
    std::string name(line.substr(0, line.find(':')));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// On failure curl_slist_append returns null and leaves the old list intact, still owned by `list`.
bool Append(Slist& list, const std::string& line) {
    curl_slist* next = curl_slist_append(list.get(), line.c_str());
    if (next == nullptr)
        return false;
    // For a non-empty list, next is the same head pointer. Without the release, reset would free
    // the very list it is about to own.
    list.release();
    list.reset(next);
    return true;
}

// The caller's lines (first of each name wins, empty lines dropped), then the removal of the
// defaults the library would add on its own, so that only the caller's block goes out.
Slist BuildHeaders(const HttpRequest& request) {
    Slist list;
    std::vector<std::string> seen;
    for (const std::string& line : request.headers) {
        if (line.empty() || line.find(':') == std::string::npos)
            continue;
        std::string name = LowerName(line);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            continue;
        seen.push_back(name);
        // The library drops "Name:" lines without a value; "Name;" is its way of sending one.
        size_t value = line.find_first_not_of(' ', line.find(':') + 1);
        // "X-Empty:  " is sent as "X-Empty;", while "X-A: 1" goes in unchanged.
        Append(list, value == std::string::npos ? line.substr(0, line.find(':')) + ";" : line);
    }
    auto has = [&](const char* name) { return std::find(seen.begin(), seen.end(), name) != seen.end(); };
    if (!has("accept"))
        Append(list, "Accept:");
    // Otherwise libcurl may announce a larger body with "Expect: 100-continue" and wait for the
    // server before sending it.
    if (!has("expect"))
        Append(list, "Expect:");
    // Setting POSTFIELDS makes libcurl add a form content type of its own; without a body there is
    // nothing to suppress.
    if (request.sendBody && !has("content-type"))
        Append(list, "Content-Type:");
    return list;
}

void SetMethodAndBody(CURL* curl, const HttpRequest& request) {
    if (request.sendBody) {
        // The explicit size lets the body contain zero bytes; without it libcurl would measure the
        // data with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // This also switches the handle to POST, which is why a POST with a body needs no branch
        // below.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }
    if (request.method == "HEAD") {
        // NOBODY tells libcurl not to wait for a body. Merely replacing the method word with HEAD
        // would leave it expecting one.
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else if (request.method == "GET" && !request.sendBody) {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else if (request.method != "POST") {
        // Replaces only the method word. A PUT with a body is still sent the way a POST is.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

void SetConnection(CURL* curl, const HttpRequest& request) {
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, ""); // direct: the environment's proxy is not used
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Any other scheme in the URL, such as file, makes the transfer fail.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // An extra bundle is added to the system's folder of trusted certificates, not put in its place.
    if (!request.caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    // Less than one byte per second for stallTimeoutSeconds ends the transfer, whatever the total
    // time allowed.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, request.stallTimeoutSeconds);
    if (request.totalTimeoutSeconds > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.totalTimeoutSeconds);
    if (!request.userAgent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    if (!request.referer.empty())
        curl_easy_setopt(curl, CURLOPT_REFERER, request.referer.c_str());
}

} // namespace

HttpResponse PerformHttpRequest(const HttpRequest& request) {
    EnsureCurlGlobalInit();
    HttpResponse response;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.errorCode = CURLE_FAILED_INIT;
        response.errorMessage = curl_easy_strerror(CURLE_FAILED_INIT);
        return response;
    }
    Transfer transfer{&request, &response};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    SetConnection(c, request);
    Slist headers = BuildHeaders(request);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    SetMethodAndBody(c, request);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    // Without a cancel function the progress callback stays off, as there would be nothing to ask.
    if (request.cancelled) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    }

    CURLcode code = curl_easy_perform(c);
    long status = 0;
    // Read before the result is judged, so a transfer that broke off after its status line still
    // reports that status. It stays 0 when no answer came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    response.status = status;
    // OnBody stops at the size limit by returning 0, which libcurl reports as a write error.
    // Together with bodyTruncated that is an intended end and counts as success.
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && response.bodyTruncated)) {
        response.transportOk = true;
        return response;
    }
    response.errorCode = static_cast<int>(code);
    // libcurl may leave the buffer empty, in which case the general text for the code is used.
    response.errorMessage = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    return response;
}

} // namespace platform
