#include "service/HttpServiceRequest.h"

#include "base/Clock.h"
#include "platform/Console.h"
#include "platform/HttpRequest.h"
#include "platform/Text.h"
#include "service/ServiceEndpoint.h"
#include "service/UrlEncode.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

namespace service {
namespace {

constexpr const char* kAgent = "UPDATE_CLIENT";

bool IsSecure(const std::string& address) {
    if (address.size() < 5)
        return false;
    std::string head = address.substr(0, 5);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head == "https";
}

// The scheme is matched without regard to case; the client library gets it in lower case.
std::string NormaliseScheme(std::string url, bool secure) {
    size_t sep = url.find("://");
    if (sep == std::string::npos)
        return url;
    return std::string(secure ? "https" : "http") + url.substr(sep);
}

std::vector<std::string> SplitHeaderBlock(const std::string& block) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos)
            end = block.size();
        if (end > start)
            lines.push_back(block.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

void ReportTransportFailure(int code, const std::string& message) {
    std::string text = message.substr(0, 260);
    platform::DebugEcho(
        ("Error (CInternetException) [" + std::to_string(code) + "] : " + text + "\n").c_str());
}

std::string ConvertLine(std::string_view line, bool utf8) {
    unsigned from = utf8 ? platform::kCodePageUtf8 : platform::kCodePageAnsi;
    return platform::FromUtf16(platform::ToUtf16(line, from), platform::kCodePageAnsi);
}

// Every call has a deadline on the whole exchange: a server that accepts the connection and then
// answers a byte at a time must not keep the user (or a script) waiting for minutes.
constexpr long kCallDeadlineSeconds = 30;

thread_local long t_totalLimitSeconds = 0; // 0: kCallDeadlineSeconds

} // namespace

ServiceCallTimeLimit::ServiceCallTimeLimit(long seconds) : m_previous(t_totalLimitSeconds) {
    t_totalLimitSeconds = seconds;
}

ServiceCallTimeLimit::~ServiceCallTimeLimit() {
    t_totalLimitSeconds = m_previous;
}

const char* HttpVerbText(int verb) {
    static const char* const kVerbs[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};
    return verb >= 0 && verb <= 6 ? kVerbs[verb] : "POST";
}

std::string DecodeServiceAnswer(const std::string& rawHeaders, const std::string& body) {
    std::string lower = rawHeaders;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool utf8 = lower.find("charset=utf-8") != std::string::npos;
    std::string result;
    std::string line;
    auto flush = [&] {
        result += ConvertLine(line, utf8);
        line.clear();
    };
    for (char c : body) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            flush();
            continue;
        }
        line += c;
    }
    if (!line.empty())
        flush();
    return result;
}

ServiceAnswer HttpServiceExchange(const std::string& address, const std::string& referer,
                                  const std::string& headers, const std::string& body, int verb) {
    bool secure = IsSecure(address);
    platform::HttpRequest request;
    request.url = NormaliseScheme(UrlEncode(ToUtf8(address)), secure);
    request.method = HttpVerbText(verb);
    request.referer = referer;
    request.userAgent = kAgent;
    request.headers = SplitHeaderBlock(headers);
    // The body goes out with its terminating zero byte: declared length = text length + 1.
    request.body.assign(body.c_str(), body.size() + 1);
    request.sendBody = true;
    request.caFile = CurrentServiceEndpoint().caFile;
    request.maxBodyBytes = kMaxServiceAnswerBytes;
    // A worker waiting on a stalled server must not hold the program's end up, nor a command line
    // its Ctrl-C; the program's own last calls (under a limit of their own, made once the window is
    // gone) go on for their time.
    const bool closing = t_totalLimitSeconds > 0;
    request.cancelled = [closing] {
        return !closing && (UI_IsQuitting() != 0 || platform::InterruptRequested());
    };
    request.totalTimeoutSeconds = closing ? t_totalLimitSeconds : kCallDeadlineSeconds;

    platform::HttpResponse response = platform::PerformHttpRequest(request);
    if (!response.transportOk) {
        ReportTransportFailure(response.errorCode, response.errorMessage);
        return {};
    }
    if (response.bodyTruncated) {
        ReportTransportFailure(63, "the answer exceeds the size limit");
        return {};
    }
    if (response.status != 200)
        return {response.status, {}};
    return {200, DecodeServiceAnswer(response.rawHeaders, response.body)};
}

std::string HttpServiceRequest(const std::string& address, const std::string& referer,
                               const std::string& headers, const std::string& body, int verb) {
    return HttpServiceExchange(address, referer, headers, body, verb).text;
}

} // namespace service
