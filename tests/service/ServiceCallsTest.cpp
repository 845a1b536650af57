// The seven service calls as they leave the program: address, verb, header block and body, taken
// at the transport seam; the result body and its rules; reporting and closing at exit.
#include "app/AppState.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "service/HttpServiceRequest.h"
#include "service/ResultBody.h"
#include "service/ServiceApi.h"
#include "service/ServiceTransport.h"
#include "service/SessionReporting.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"
#include "tests/service/TestServer.h"
#include "workflow/ReportingHooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace {

// One request as the transport receives it. The recorder in SetUp fills it with a brace list, so
// the order of the fields must stay address, referer, headers, body, verb. The first four are all
// strings, so swapping two of them would still compile and mix up the checks.
struct SentCall {
    std::string address, referer, headers, body;
    int verb = -1;
};

// The header block shared by the calls. Each line ends in CRLF, so a test can append further
// header lines directly.
const std::string kHeaders =
    "Content-type: application/json; charset=utf-8\r\nAccept-Language: ko-KR,en-US,en;q=0.5\r\n";

// Replaces the network with a recorder: a call made in a test lands in m_sent and gets m_answer
// back.
class ServiceCalls : public ::testing::Test {
  protected:
    // IsolateEnvironment resets the settings and builds an endpoint from the defaults, so it has
    // to come first. The endpoint is made again after the fields are set, so that the addresses
    // carry this host and scheme.
    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        app::Settings& s = app::AppSettings();
        s.serverUrl = "updates.example:8080";
        s.scheme = "http";
        s.mode = "beta";
        s.uuid = "11-22-33-44";
        testsupport::UseSettingsEndpoint();
        // The recorder reads m_answer at the time of each call, so a test can change the answer
        // between two calls without installing a new transport.
        service::SetServiceTransport([this](const std::string& address, const std::string& referer,
                                            const std::string& headers, const std::string& body, int verb) {
            m_sent.push_back({address, referer, headers, body, verb});
            return m_answer;
        });
    }
    // The installed transport captured this fixture by pointer, so it must not stay in place once
    // the fixture object is destroyed.
    void TearDown() override { service::SetServiceTransport(nullptr); }

    testsupport::TempFolder m_folder{"mirevo-service-calls"};
    // Initialised from m_folder, so it must stay declared after it.
    const std::filesystem::path m_temp = m_folder.Path();
    std::vector<SentCall> m_sent;
    std::string m_answer = "{}";
};

// Each row runs one call and compares the single request it produced, field by field. The expected
// values are whole strings, so an extra header line or a changed separator fails the row.
TEST_F(ServiceCalls, EachCallHasItsVerbAddressHeadersAndBody) {
    struct Case {
        const char* name;
        std::function<void()> call;
        int verb;
        std::string address, headers, body;
    };
    // Compact JSON with the mode given in SetUp. The GET calls carry it as a body too.
    const std::string mode = R"({"mode":"beta"})";
    // Points the rows pin down: an empty token still sends the x-access-token line, with nothing
    // after the space. Kind 1 of the file list asks for map files and kind 0 for firmware files.
    // Deleting a session travels as a POST with an override header and an empty body, and the
    // override line comes before the token line.
    std::vector<Case> cases = {
        {.name = "downloader",
         .call = [] { service::NAVI_SVAPI_DOWNLOADER_VERSION(); },
         .verb = service::kVerbGet,
         .address = "http://updates.example:8080/update/v1/downloader/latest",
         .headers = kHeaders,
         .body = mode},
        {.name = "model list",
         .call = [] { service::NAVI_SVAPI_MODEL_LIST("tok"); },
         .verb = service::kVerbGet,
         .address = "http://updates.example:8080/update/v1/model/list",
         .headers = kHeaders + "x-access-token: tok\r\n",
         .body = mode},
        {.name = "model list, no token",
         .call = [] { service::NAVI_SVAPI_MODEL_LIST(""); },
         .verb = service::kVerbGet,
         .address = "http://updates.example:8080/update/v1/model/list",
         .headers = kHeaders + "x-access-token: \r\n",
         .body = mode},
        {.name = "latest",
         .call = [] { service::NAVI_SVAPI_VERSION_NEW("ALDER", "AL-24", "tok"); },
         .verb = service::kVerbGet,
         .address = "http://updates.example:8080/update/v1/model/ALDER/AL-24/latest",
         .headers = kHeaders + "x-access-token: tok\r\n",
         .body = mode},
        {.name = "map list",
         .call = [] { service::NAVI_SVAPI_FILE_LIST(1, "42", "tok"); },
         .verb = service::kVerbGet,
         .address = "http://updates.example:8080/update/v1/updates/42/map/files",
         .headers = kHeaders + "x-access-token: tok\r\n",
         .body = mode},
        {.name = "firmware list",
         .call = [] { service::NAVI_SVAPI_FILE_LIST(0, "42", "tok"); },
         .verb = service::kVerbGet,
         .address = "http://updates.example:8080/update/v1/updates/42/firmware/files",
         .headers = kHeaders + "x-access-token: tok\r\n",
         .body = mode},
        {.name = "session delete",
         .call = [] { service::NAVI_SVAPI_SESSION_DELETE("tok"); },
         .verb = service::kVerbPost,
         .address = "http://updates.example:8080/update/v1/server/session",
         .headers = kHeaders + "X-HTTP-Method-Override:DELETE\r\nx-access-token: tok\r\n",
         .body = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps appending, so without this the second row would find two requests.
        m_sent.clear();
        c.call();
        // An ASSERT, because the lines below index m_sent[0] and must not run on an empty list.
        ASSERT_EQ(m_sent.size(), 1u);
        EXPECT_EQ(m_sent[0].address, c.address);
        EXPECT_EQ(m_sent[0].verb, c.verb);
        EXPECT_EQ(m_sent[0].headers, c.headers);
        EXPECT_EQ(m_sent[0].body, c.body);
        EXPECT_EQ(m_sent[0].referer, "");
    }
}

TEST_F(ServiceCalls, SessionCallEndsItsHeaderBlockWithAnEmptyLineAndSendsAStyledBody) {
    service::NAVI_SVAPI_SESSION_CREATE("11-22-33-44");
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].verb, service::kVerbPost);
    EXPECT_EQ(m_sent[0].address, "http://updates.example:8080/update/v1/server/session");
    // Unlike the other calls, this block ends with an additional CRLF, which makes an empty line
    // after the last header.
    EXPECT_EQ(m_sent[0].headers, kHeaders + "\r\n");
    // The styled form has a three-space indent, spaces around the colon and a final newline. The
    // version is sent as a quoted string, not as a number.
    EXPECT_EQ(m_sent[0].body, "{\n   \"uuid\" : \"11-22-33-44\",\n   \"version\" : \"" +
                                  std::to_string(app::ProgramVersion()) + "\"\n}\n");
}

// A server that lost the session (it restarted) answers 401: one new session is opened and the call
// repeated with its token, which later calls keep; a call the server still refuses is given up.
TEST_F(ServiceCalls, ALostSessionIsRenewedOnceAndTheCallRepeated) {
    // sessionOpens tells whether the fake server hands out a new token, and renewedAccepted
    // whether it then accepts that token. The two are separate so that a failed renewal and a
    // refused repeat can be told apart.
    struct Case {
        const char* name;
        bool sessionOpens, renewedAccepted;
        std::function<std::string()> call;
        std::vector<std::string> sent; // "path token" of each call
        std::string answer;
    };
    // In the first row the call goes out with "old" and gets 401, a session is opened, and the
    // call goes out again with "fresh", giving three entries. "still refused" also stops at three,
    // which shows that a second 401 starts no further renewal. "no new session" stops at two, as
    // there is no token to repeat the call with. Session entries end in a space because that
    // request has no token line.
    const std::vector<Case> cases = {
        {.name = "file list",
         .sessionOpens = true,
         .renewedAccepted = true,
         .call = [] { return service::NAVI_SVAPI_FILE_LIST(1, "42", "old"); },
         .sent = {"files old", "session ", "files fresh"},
         .answer = "{\"ok\":1}"},
        {.name = "latest",
         .sessionOpens = true,
         .renewedAccepted = true,
         .call = [] { return service::NAVI_SVAPI_VERSION_NEW("A", "B", "old"); },
         .sent = {"latest old", "session ", "latest fresh"},
         .answer = "{\"ok\":1}"},
        {.name = "report",
         .sessionOpens = true,
         .renewedAccepted = true,
         .call = [] { return service::NAVI_SVAPI_DOWNLOADED_RESULT(0, "x"); },
         .sent = {"status old", "session ", "status fresh"},
         .answer = "{\"ok\":1}"},
        {.name = "still refused",
         .sessionOpens = true,
         .renewedAccepted = false,
         .call = [] { return service::NAVI_SVAPI_FILE_LIST(1, "42", "old"); },
         .sent = {"files old", "session ", "files fresh"},
         .answer = ""},
        {.name = "no new session",
         .sessionOpens = false,
         .renewedAccepted = true,
         .call = [] { return service::NAVI_SVAPI_DOWNLOADED_RESULT(0, "x"); },
         .sent = {"status old", "session "},
         .answer = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The report takes no token argument, so its "old" comes from here. It also undoes the
        // "fresh" or empty token that the previous row left behind.
        service::SetAccessToken("old");
        std::vector<std::string> sent;
        // Replaces the recorder of the fixture for this test. It captures sent and c by reference,
        // so no call may reach it after its own turn of the loop. The return type is spelled out
        // because the branches return string literals and a braced status with body.
        service::SetServiceTransport([&](const std::string& address, const std::string&,
                                         const std::string& headers, const std::string&,
                                         int) -> service::ServiceAnswer {
            const size_t at = headers.find("x-access-token: ");
            // 16 is the length of "x-access-token: ". For "x-access-token: old" the CRLF is found
            // 19 characters after the start of the name, and 19 - 16 leaves the 3 characters of
            // "old".
            const std::string token =
                at == std::string::npos ? "" : headers.substr(at + 16, headers.find("\r\n", at) - at - 16);
            // The last path segment is enough to tell the calls apart: files, latest, status or
            // session.
            const std::string last = address.substr(address.rfind('/') + 1);
            sent.push_back(last + " " + token);
            // Has to be tested before the token. The session request carries none, and with
            // renewedAccepted false it would otherwise be answered with 401 and the "still
            // refused" row would never get its new token.
            if (last == "session")
                return c.sessionOpens ? "{\"x-access-token\":\"fresh\"}" : "";
            // "old" is refused in every row; "fresh" is refused just where renewedAccepted is
            // false.
            if (token == "old" || !c.renewedAccepted)
                return {401, ""};
            return "{\"ok\":1}";
        });
        // Runs the call, so it must stay ahead of the two checks below, which look at what the
        // call left behind.
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(sent, c.sent);
        // The new token stays stored even when the repeated call was refused. When no session
        // could be opened the stored token ends up empty, not "old".
        EXPECT_EQ(service::AccessToken(), c.sessionOpens ? "fresh" : "");
    }
}

// Kinds 0 and 1 are the two known ones. Another number returns an empty string before the
// transport is reached, so no request with a made-up path goes out.
TEST_F(ServiceCalls, UnknownFileListKindSendsNothing) {
    EXPECT_EQ(service::NAVI_SVAPI_FILE_LIST(2, "42", "tok"), "");
    EXPECT_TRUE(m_sent.empty());
}

// Fills the shared facts and checks the complete report body, whose keys come in alphabetical
// order.
TEST_F(ServiceCalls, ResultReportCarriesTheStateInStyledOrder) {
    service::UpdateFacts& s = service::Facts();
    service::SetAccessToken("tok");
    // The leading zeros are deliberate: the body must contain the number 42, not the text "0042".
    s.latest = {"0042", "FW.2", "MAP.2", "APP.2", ""};
    // The space must arrive as %20 in old_firmware, while the spaces in the start time and the
    // message stay as they are.
    s.oldFirmwareVersion = "1.2 3";
    // The text for an unknown version, which the report replaces with "0.0".
    s.oldMapVersion = "알 수 없음.";
    s.updateStartTime = "2026-12-15 01:02:03";
    s.selectedModelCode = "ALDER";
    s.selectedSubmodelCode = "AL-24";
    service::NAVI_SVAPI_DOWNLOADED_RESULT(1, "I'm ok");
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].headers, kHeaders + "X-HTTP-Method-Override:PUT\r\nx-access-token: tok\r\n");
    EXPECT_EQ(m_sent[0].address, "http://updates.example:8080/update/v1/server/session/status");
    // Has to be built after the call, because it reads the end time from the shared facts and the
    // test does not set that time itself.
    const std::string expected = "{\n"
                                 "   \"app\" : \"APP.2\",\n"
                                 "   \"client_version\" : \"" +
                                 std::to_string(app::ProgramVersion()) +
                                 "\",\n"
                                 "   \"end\" : \"" +
                                 s.updateEndTime +
                                 "\",\n"
                                 "   \"firmware\" : \"FW.2\",\n"
                                 "   \"map\" : \"MAP.2\",\n"
                                 "   \"message\" : \"I'm ok\",\n"
                                 "   \"model\" : \"ALDER\",\n"
                                 "   \"old_firmware\" : \"1.2%203\",\n"
                                 "   \"old_map\" : \"0.0\",\n"
                                 "   \"result\" : 1,\n"
                                 "   \"start\" : \"2026-12-15 01:02:03\",\n"
                                 "   \"submodel\" : \"AL-24\",\n"
                                 "   \"update_id\" : 42,\n"
                                 "   \"uuid\" : \"11-22-33-44\"\n"
                                 "}\n";
    EXPECT_EQ(m_sent[0].body, expected);
    // The clock is not controlled here, so just the shape of the end time is checked.
    EXPECT_TRUE(std::regex_match(s.updateEndTime, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

// Building the body also changes the shared facts: the empty identifier is written back as "0", so
// later readers of the facts see "0" as well.
TEST_F(ServiceCalls, EmptyUpdateIdentifierBecomesZeroInTheState) {
    service::Facts().latest.updateId.clear();
    std::string body = service::BuildResultBody(0, "The user canceled the download.");
    EXPECT_EQ(service::Facts().latest.updateId, "0");
    EXPECT_NE(body.find("\"update_id\" : 0,"), std::string::npos);
}

// An empty version and the unknown text both give the fallback that the caller passes. Other text
// is percent-encoded byte by byte from UTF-8: the two Korean syllables of the last row take three
// bytes each and become six %XX groups, while digits, letters and dots stay.
TEST(ResultBody, OldVersionsFallBackWhenUnknown) {
    struct Case {
        std::string version;
        const char* fallback;
        std::string expected;
    } cases[] = {
        {.version = "", .fallback = "0.0.0.0.0.0", .expected = "0.0.0.0.0.0"},
        {.version = "알 수 없음.", .fallback = "0.0.0.0.0.0", .expected = "0.0.0.0.0.0"},
        {.version = "알 수 없음.", .fallback = "0.0", .expected = "0.0"},
        {.version = "1.2.3", .fallback = "0.0.0.0.0.0", .expected = "1.2.3"},
        {.version = "24.10 beta", .fallback = "0.0", .expected = "24.10%20beta"},
        {.version = "버전", .fallback = "0.0", .expected = "%EB%B2%84%EC%A0%84"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service::OldVersionText(c.version, c.fallback), c.expected) << c.version;
}

// Conversion reads leading blanks, a sign and decimal digits, then stops at the first other
// character: "12abc" gives 12 and "0x1F" gives 0. A value outside 32 bits gives 0 and is not
// clamped, so 2147483648 becomes 0 while 2147483647 is kept. The minimum is written as a
// subtraction because 2147483648 does not fit a 32-bit int.
TEST(ResultBody, UpdateIdentifierConversion) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {.text = "0042", .expected = 42},
        {.text = "", .expected = 0},
        {.text = "0", .expected = 0},
        {.text = "2147483647", .expected = 2147483647},
        {.text = "-2147483648", .expected = -2147483647 - 1},
        {.text = "2147483648", .expected = 0},
        {.text = "99999999999999999999", .expected = 0},
        {.text = "abc", .expected = 0},
        {.text = "12abc", .expected = 12},
        {.text = " 7", .expected = 7},
        {.text = "-", .expected = 0},
        {.text = "+5", .expected = 5},
        {.text = "0x1F", .expected = 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service::UpdateIdToInt(c.text), c.expected) << c.text;
}

// Code and token decide independently: the status report is left out for code -1, and the session
// request is left out for an empty token. With both present the report goes first, since it
// carries the token of the session that is then closed.
TEST_F(ServiceCalls, ReportAndCloseSendsWhatTheCodeAndTokenCallFor) {
    struct Case {
        int code;
        std::string token;
        std::vector<std::string> addresses;
    };
    const std::string status = "http://updates.example:8080/update/v1/server/session/status";
    const std::string session = "http://updates.example:8080/update/v1/server/session";
    std::vector<Case> cases = {
        {.code = 1, .token = "tok", .addresses = {status, session}},
        {.code = 0, .token = "tok", .addresses = {status, session}},
        {.code = -1, .token = "tok", .addresses = {session}},
        {.code = 1, .token = "", .addresses = {status}},
        {.code = 0, .token = "", .addresses = {status}},
        {.code = -1, .token = "", .addresses = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " '" + c.token + "'");
        m_sent.clear();
        // The stored token and the one passed below are kept equal, so a row describes one
        // consistent session state.
        service::SetAccessToken(c.token);
        service::ReportAndCloseSession(c.code, c.code == 1 ? "I'm ok" : "The user canceled the download.",
                                       c.token);
        std::vector<std::string> addresses;
        for (const SentCall& sent : m_sent)
            addresses.push_back(sent.address);
        EXPECT_EQ(addresses, c.addresses);
        // Code -1 sends no report, so there is no result body to look at.
        if (c.code != -1) {
            ASSERT_FALSE(m_sent.empty());
            EXPECT_NE(m_sent[0].body.find("\"result\" : " + std::to_string(c.code)), std::string::npos);
            // Holds for the empty token too: the header line is then present with nothing after
            // the space.
            EXPECT_NE(m_sent[0].headers.find("x-access-token: " + c.token + "\r\n"), std::string::npos);
        }
    }
}

// Anything but a JSON object with a string under x-access-token counts as no token: a number, an
// array, broken text or an empty answer. The first row stores "abc", so the second also shows that
// a failed opening clears the earlier token.
TEST_F(ServiceCalls, OpenSessionKeepsTheTokenOfTheAnswer) {
    struct Case {
        std::string answer, token;
    } cases[] = {
        {.answer = R"({"x-access-token":"abc"})", .token = "abc"},
        {.answer = R"({"other":1})", .token = ""},
        {.answer = R"({"x-access-token":5})", .token = ""},
        {.answer = "not json", .token = ""},
        {.answer = "", .token = ""},
        {.answer = R"(["x-access-token"])", .token = ""},
    };
    for (const Case& c : cases) {
        m_answer = c.answer;
        EXPECT_EQ(service::OpenSession("u"), c.token) << c.answer;
        EXPECT_EQ(service::AccessToken(), c.token);
    }
}

// The same table as for ReportAndCloseSession, but driven through the exit question of the shell,
// which shows that the installed hooks pass code, message and token on unchanged.
TEST_F(ServiceCalls, ShellReportingExitSendsTheReportAndClosesTheSession) {
    struct Case {
        int code;
        std::string token;
        std::vector<std::string> addresses;
    };
    const std::string status = "http://updates.example:8080/update/v1/server/session/status";
    const std::string session = "http://updates.example:8080/update/v1/server/session";
    std::vector<Case> cases = {
        {.code = 1, .token = "tok", .addresses = {status, session}},
        {.code = 0, .token = "tok", .addresses = {status, session}},
        {.code = -1, .token = "tok", .addresses = {session}},
        {.code = 1, .token = "", .addresses = {status}},
        {.code = 0, .token = "", .addresses = {status}},
        {.code = -1, .token = "", .addresses = {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " '" + c.token + "'");
        // Each row starts from a reset shell. The hooks are installed after the reset, and the
        // message box is replaced last so that neither step can overwrite it.
        app::ResetShellForTest();
        workflow::InstallSessionReportingHooks();
        bool asked = false;
        // Stands in for the user: returning 1 accepts the exit. It writes to the local asked, so
        // it must not be called after this turn of the loop.
        app::Hooks().messageBox = [&](const std::string& text, const std::string& title, int) {
            asked = text == "미레보를 종료하시겠습니까?" && title == "미레보";
            return 1;
        };
        m_sent.clear();
        service::SetAccessToken(c.token);
        app::ExitRequest request;
        request.resultCode = c.code;
        request.message = c.code == 1 ? "I'm ok" : "The user canceled the download.";
        request.accessToken = c.token;
        app::ConfirmExitAndReport(request);
        // Without this, a shell that exits without asking would pass, as the requests would be the
        // same.
        EXPECT_TRUE(asked);
        std::vector<std::string> addresses;
        for (const SentCall& sent : m_sent)
            addresses.push_back(sent.address);
        EXPECT_EQ(addresses, c.addresses);
        if (c.code != -1) {
            ASSERT_FALSE(m_sent.empty());
            EXPECT_NE(m_sent[0].body.find("\"message\" : \"" + request.message + "\""), std::string::npos);
        }
    }
    // A declined question sends nothing.
    app::ResetShellForTest();
    workflow::InstallSessionReportingHooks();
    // 0 is the declining answer. Code 1 with a token sends two requests in the table above when
    // the answer is 1, so the empty list here comes from the refusal.
    app::Hooks().messageBox = [](const std::string&, const std::string&, int) { return 0; };
    m_sent.clear();
    app::ConfirmExitAndReport({1, "I'm ok", "tok", true});
    EXPECT_TRUE(m_sent.empty());
    // The hooks are reached through a shared accessor, so the box that answers 0 must not remain
    // for the tests that follow.
    app::ResetShellForTest();
}

} // namespace
