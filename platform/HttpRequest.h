#pragma once
// One complete HTTP(S) exchange held in memory: the request primitive under the service calls and
// the picture fetch. The answer's status, raw header block and body come back together. Blocking;
// may run on several threads at once; keeps no state between calls; never throws.
//
// The connection is always direct (no proxy from the environment) and certificates are always
// verified: a server whose certificate does not validate fails the exchange, there is no switch to
// accept it. A stalled server cannot hold a thread for ever: connecting has a time limit and a
// transfer that moves less than one byte per second for stallTimeoutSeconds is ended.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct HttpRequest {
    std::string method = "GET";       // the verb sent on the request line
    std::string url;                  // full address, sent as it is (no percent-encoding added)
    std::string referer;              // sent when not empty
    std::string userAgent;            // sent when not empty
    std::vector<std::string> headers; // "Name: value" lines; the first line of a name wins
    std::string body;                 // bytes sent as the body (also with GET) when sendBody
    bool sendBody = false;
    std::string caFile; // extra CA bundle; empty: the system's store only
    long connectTimeoutSeconds = 30;
    long stallTimeoutSeconds = 60;
    long totalTimeoutSeconds = 0; // 0: no limit on the whole exchange
    // Largest body kept. A longer answer is cut there and the transfer ended; the response then
    // says bodyTruncated. 0 keeps everything.
    size_t maxBodyBytes = 0;
    // Asked about once a second and whenever data moves, from the calling thread; true ends the
    // exchange as a transport failure. Lets a program that is closing leave a stalled server.
    std::function<bool()> cancelled;
};

struct HttpResponse {
    bool transportOk = false; // false: no complete answer (see errorCode / errorMessage)
    int errorCode = 0;        // the client library's code of a transport failure
    std::string errorMessage; // its text
    long status = 0;          // the HTTP status of the answer (0 when none arrived)
    std::string rawHeaders;   // the header block as received, lines separated by CR LF
    std::string body;
    bool bodyTruncated = false;
};

HttpResponse PerformHttpRequest(const HttpRequest& request);

} // namespace platform
