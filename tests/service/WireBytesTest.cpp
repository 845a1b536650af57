// What the request layer puts on the wire, byte for byte, and how it treats servers that answer
// badly: a recording listener on 127.0.0.1 plays the server.
#include "app/Settings.h"
#include "base/Clock.h"
#include "platform/HttpRequest.h"
#include "service/HttpServiceRequest.h"
#include "service/ServiceApi.h"
#include "tests/service/RawHttpListener.h"
#include "tests/service/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

namespace {

using testsupport::RawHttpListener;

// Content-Length is body.size(), which counts bytes and not characters, so a UTF-8 body gets the
// right length. "Connection: close" tells the client that nothing follows this one answer.
std::string Reply(const std::string& status, const std::string& contentType, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// One recorded request, taken apart for comparison. The headers are held without line ends and in
// sorted order, so their order on the wire is lost here on purpose; repeated headers stay as
// separate entries.
struct Wire {
    std::string requestLine;
    std::vector<std::string> headers;
    std::string body;
};

// Needs a complete header block: the position of the first blank line is used unchecked, and
// everything from 4 bytes after it, zero bytes included, becomes the body.
Wire Split(const std::string& raw) {
    Wire wire;
    size_t end = raw.find("\r\n\r\n");
    std::string head = raw.substr(0, end);
    wire.body = raw.substr(end + 4);
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    // getline stops at '\n' and leaves the '\r', which is cut off here without a look. That holds
    // as long as at least one header follows the request line, since only the last line of `head`
    // comes without its '\r'.
    wire.requestLine = line.substr(0, line.size() - 1);
    // The last header has lost its line end to the cut at the blank line, so the '\r' is removed
    // only where there is one.
    while (std::getline(lines, line))
        wire.headers.push_back(line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
    std::sort(wire.headers.begin(), wire.headers.end());
    return wire;
}

// gtest builds a new fixture for each test, so each gets its own folder and an environment
// isolated into it. m_folder must stay declared before m_temp, which is initialised from it.
class WireBytes : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::IsolateEnvironment(m_temp); }
    testsupport::TempFolder m_folder{"mirevo-wire-bytes"};
    const std::filesystem::path m_temp = m_folder.Path();
};

TEST_F(WireBytes, EachVerbSendsItsRequestLineHeaderBlockAndZeroTerminatedBody) {
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string requestLine;
        std::vector<std::string> extraHeaders;
        std::string body;
    };
    // The zero byte is added as a char because a '\0' inside a literal would end the conversion to
    // std::string. The body is 15 characters of JSON plus the zero, so its Content-Length is 16.
    const std::string mode = std::string(R"({"mode":"test"})") + '\0';
    // The texts are exact down to spacing: an empty token still sends its header, with no blank
    // after the colon, and the override header has no blank before DELETE. The session body is
    // indented JSON with a final newline, and the zero byte comes after that newline.
    std::vector<Case> cases = {
        {.name = "GET model list",
         .call = [] { service::NAVI_SVAPI_MODEL_LIST("tok"); },
         .requestLine = "GET /update/v1/model/list HTTP/1.1",
         .extraHeaders = {"x-access-token: tok"},
         .body = mode},
        {.name = "GET with an empty token",
         .call = [] { service::NAVI_SVAPI_MODEL_LIST(""); },
         .requestLine = "GET /update/v1/model/list HTTP/1.1",
         .extraHeaders = {"x-access-token:"},
         .body = mode},
        {.name = "POST session",
         .call = [] { service::NAVI_SVAPI_SESSION_CREATE("1234-5678-90-12"); },
         .requestLine = "POST /update/v1/server/session HTTP/1.1",
         .extraHeaders = {},
         .body = "{\n   \"uuid\" : \"1234-5678-90-12\",\n   \"version\" : \"" +
                 std::to_string(app::ProgramVersion()) + "\"\n}\n" + '\0'},
        {.name = "POST session delete",
         .call = [] { service::NAVI_SVAPI_SESSION_DELETE("tok"); },
         .requestLine = "POST /update/v1/server/session HTTP/1.1",
         .extraHeaders = {"X-HTTP-Method-Override:DELETE", "x-access-token: tok"},
         .body = std::string(1, '\0')},
        {.name = "GET latest with a space",
         .call = [] { service::NAVI_SVAPI_VERSION_NEW("ALDER", "AL 25", "tok"); },
         .requestLine = "GET /update/v1/model/ALDER/AL%2025/latest HTTP/1.1",
         .extraHeaders = {"x-access-token: tok"},
         .body = mode},
        {.name = "PUT",
         .call =
             [] {
                 // PUT and DELETE go straight to the request layer. The extra header text is
                 // passed with its own "\r\n", and the "{}" passed in is expected on the wire as
                 // three bytes, with the zero added by the layer.
                 service::HttpServiceRequest(service::ServiceAddress("x"), "", "A: 1\r\n", "{}",
                                             service::kVerbPut);
             },
         .requestLine = "PUT /x HTTP/1.1",
         .extraHeaders = {"A: 1"},
         .body = std::string("{}") + '\0'},
        {.name = "DELETE",
         .call =
             [] {
                 service::HttpServiceRequest(service::ServiceAddress("x"), "", "", "", service::kVerbDelete);
             },
         .requestLine = "DELETE /x HTTP/1.1",
         .extraHeaders = {},
         .body = std::string(1, '\0')},
    };
    // A new listener for each case keeps the recorded requests apart, so exactly one is expected;
    // a repeated or additional request would fail the case. The assertion also guards the
    // requests[0] below.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpListener listener(Reply("200 OK", "application/json", "{}"));
        testsupport::UseServer(listener.Host(), false);
        c.call();
        std::vector<std::string> requests = listener.Requests();
        ASSERT_EQ(requests.size(), 1u);
        Wire wire = Split(requests[0]);
        EXPECT_EQ(wire.requestLine, c.requestLine);
        // Calls below /update/v1/ are expected to carry two more headers, the content type and the
        // accepted languages. The plain /x requests must not have them, since the lists are
        // compared whole.
        bool service = c.requestLine.find("/update/v1/") != std::string::npos;
        // The length counts the closing zero too, so a request with an empty body announces 1 and
        // not 0.
        std::vector<std::string> expected = {"Host: " + listener.Host(), "User-Agent: UPDATE_CLIENT",
                                             "Content-Length: " + std::to_string(c.body.size())};
        if (service) {
            expected.push_back("Content-type: application/json; charset=utf-8");
            expected.push_back("Accept-Language: ko-KR,en-US,en;q=0.5");
        }
        expected.insert(expected.end(), c.extraHeaders.begin(), c.extraHeaders.end());
        // Both lists are sorted, so the order of the headers is free, but a missing, additional or
        // doubled header still fails.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(wire.headers, expected);
        EXPECT_EQ(wire.body, c.body);
    }
}

// Line ends are dropped from an accepted answer, not replaced by blanks: {"a": CRLF "알더" CRLF }
// CRLF comes back as {"a":"알더"}. The error replies carry valid JSON, which shows that the status
// alone decides and their body is not passed on.
TEST_F(WireBytes, OnlyStatus200YieldsTextAndLinesAreJoined) {
    struct Case {
        std::string reply;
        std::string expected;
    } cases[] = {
        {.reply = Reply("200 OK", "application/json; charset=UTF-8", "{\"a\":\r\n\"알더\"\r\n}\r\n"),
         .expected = "{\"a\":\"알더\"}"},
        {.reply = Reply("404 Not Found", "application/json", "{\"a\":1}"), .expected = ""},
        {.reply = Reply("500 Internal Server Error", "application/json", "{\"a\":1}"), .expected = ""},
        {.reply = Reply("302 Found", "text/html", "moved"), .expected = ""},
    };
    for (const Case& c : cases) {
        RawHttpListener listener(c.reply);
        testsupport::UseServer(listener.Host(), false);
        EXPECT_EQ(service::NAVI_SVAPI_MODEL_LIST("t"), c.expected) << c.reply;
    }
}

TEST_F(WireBytes, EndlessAnswerEndsAtTheSizeLimitAsNoAnswer) {
    // The header block has no Content-Length, so the client cannot tell beforehand how much will
    // come and has to stop by its own limit. What was received up to then is expected to be
    // discarded, not returned in part.
    RawHttpListener listener("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n",
                             RawHttpListener::Behaviour::kEndless);
    testsupport::UseServer(listener.Host(), false);
    EXPECT_EQ(service::NAVI_SVAPI_MODEL_LIST("t"), "");
}

TEST_F(WireBytes, SilentServerEndsAtTheStallLimit) {
    RawHttpListener listener("", RawHttpListener::Behaviour::kSilent);
    // The platform layer is called directly, since the stall limit can be set on its request; one
    // second keeps the test short.
    platform::HttpRequest request;
    request.url = "http://" + listener.Host() + "/x";
    request.stallTimeoutSeconds = 1;
    platform::HttpResponse response = platform::PerformHttpRequest(request);
    EXPECT_FALSE(response.transportOk);
    EXPECT_NE(response.errorCode, 0);
    EXPECT_FALSE(response.errorMessage.empty());
}

// A stalled server and a program that is closing: the exchange ends long before the stall limit,
// as a transport failure; the service calls end the same way once the quit flag is up, and the
// calls at the program's end keep to their time limit.
TEST_F(WireBytes, SilentServerIsLeftWhenTheCallerCancelsOrItsTimeIsUp) {
    RawHttpListener listener("", RawHttpListener::Behaviour::kSilent);
    std::atomic<bool> cancel{false};
    // The 200 ms give the request time to get under way, so that the cancel meets an exchange
    // already waiting for its answer.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    platform::HttpRequest request;
    request.url = "http://" + listener.Host() + "/x";
    request.stallTimeoutSeconds = 600; // the test's own time-out ends a request that ignores cancel
    request.cancelled = [&cancel] { return cancel.load(); };
    platform::HttpResponse response = platform::PerformHttpRequest(request);
    // The thread holds a reference to `cancel` and must be joined before the test function ends;
    // destroying a joinable std::thread would terminate the program.
    canceller.join();
    EXPECT_FALSE(response.transportOk);

    testsupport::UseServer(listener.Host(), false);
    // The quit flag outlives this call, so it is lowered again right after it. Left up, it would
    // also end the later service calls, and the time limit below would no longer be tested by
    // itself.
    UI_SetQuit(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(service::NAVI_SVAPI_MODEL_LIST("t"), "");
    testing::internal::GetCapturedStderr();
    UI_SetQuit(0);

    // The flag is down again here and the server still silent, so the delete call has to come back
    // through this limit, which stays in force until the end of the scope.
    service::ServiceCallTimeLimit limit(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(service::NAVI_SVAPI_SESSION_DELETE("t"), "");
    testing::internal::GetCapturedStderr();
}

TEST_F(WireBytes, RefusedConnectionIsATransportFailure) {
    // The inner block lets a listener obtain a port and closes it again, which leaves a port
    // number where a connection should be refused.
    int port;
    {
        RawHttpListener listener("");
        port = listener.Port();
    }
    testsupport::UseServer("127.0.0.1:" + std::to_string(port), false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(service::NAVI_SVAPI_MODEL_LIST("t"), "");
    std::string err = testing::internal::GetCapturedStderr();
    // The caller sees only an empty text, the same as for a bad status; the transport error is
    // told apart by this line on standard error.
    EXPECT_NE(err.find("Error (CInternetException) ["), std::string::npos) << err;
}

TEST_F(WireBytes, EnvironmentProxyIsNotUsed) {
    RawHttpListener listener(Reply("200 OK", "application/json", "{\"ok\":1}"));
    // Both spellings are set because HTTP libraries differ in which one they read. A request that
    // followed either would go to port 1 and not reach the listener.
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    testsupport::UseServer(listener.Host(), false);
    std::string answer = service::NAVI_SVAPI_MODEL_LIST("t");
    // The variables are removed before the check, so they do not stay behind for later tests in
    // this process.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    EXPECT_EQ(answer, "{\"ok\":1}");
}

TEST_F(WireBytes, SchemeIsMatchedWithoutRegardToCase) {
    RawHttpListener listener(Reply("200 OK", "application/json", "{\"ok\":2}"));
    EXPECT_EQ(service::HttpServiceRequest("HTTP://" + listener.Host() + "/x", "", "", "", service::kVerbGet),
              "{\"ok\":2}");
}

} // namespace
