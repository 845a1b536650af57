// Every call against update-server running in-process on 127.0.0.1, over HTTP and over HTTPS with
// a test CA made by openssl; the token checks; downloads with ranges; the journal.
#include "app/AppState.h"
#include "app/Settings.h"
#include "platform/HttpRequest.h"
#include "service/HttpServiceRequest.h"
#include "service/JsonAnswer.h"
#include "service/LatestVersionAnswer.h"
#include "service/ServiceApi.h"
#include "service/SessionReporting.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"
#include "tests/service/TestServer.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Each test runs twice, with the parameter false for HTTP and true for HTTPS. The content folder
// and the test CA are made once and shared, while every test gets a server and a journal of its
// own, so journal entries can be checked by index.
class ServerCalls : public ::testing::TestWithParam<bool> {
  protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<testsupport::TempFolder>("mirevo-server-calls");
        s_temp = s_folder->Path();
        testsupport::MakeContent(s_temp / "content");
        // A failure is just remembered here. SetUp() asserts it for HTTPS alone, so the HTTP runs
        // still work where openssl cannot make the CA.
        s_caOk = testsupport::MakeTestCa(s_temp / "ca", s_ca);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        updateserver::ServerOptions options;
        options.journal = (m_temp / "journal.jsonl").string();
        if (GetParam()) {
            ASSERT_TRUE(s_caOk) << "openssl could not make the test CA";
            options.https = true;
            options.cert = s_ca.serverCert.string();
            options.key = s_ca.serverKey.string();
        }
        ASSERT_TRUE(m_server.Start(s_temp / "content", options));
        // The client is pointed at the server after Start(), using the host the running server
        // reports. Over HTTPS it is also given the CA certificate, without which it would refuse
        // the server.
        testsupport::UseServer(m_server.Host(), GetParam(), GetParam() ? s_ca.caCert.string() : "");
    }

    static std::unique_ptr<testsupport::TempFolder> s_folder;
    static fs::path s_temp;
    static testsupport::TestCa s_ca;
    static bool s_caOk;
    testsupport::TempFolder m_folder{"mirevo-server-calls-case"};
    // Initialised from m_folder, so it must stay declared after it.
    const fs::path m_temp = m_folder.Path();
    // One GET of a call that needs the session, as the service sends it, without the renewal.
    static long RawStatus(const std::string& path, const std::string& token) {
        return service::HttpServiceExchange(service::ServiceAddress(path), "",
                                            std::string(service::kServiceHeaders) + service::TokenLine(token),
                                            service::ModeBody(), service::kVerbGet)
            .status;
    }
    // Declared after the folder and therefore destroyed before it, so the server is gone before
    // the folder that holds its journal.
    testsupport::RunningServer m_server;
};
std::unique_ptr<testsupport::TempFolder> ServerCalls::s_folder;
fs::path ServerCalls::s_temp;
testsupport::TestCa ServerCalls::s_ca;
bool ServerCalls::s_caOk = false;

// The calls run in the order a real session makes them, and the journal at the end is compared
// with exactly that order. Adding or moving a call here shifts the indices used there.
TEST_P(ServerCalls, WholeSessionFromOpeningToClosing) {
    Json::Value downloader;
    ASSERT_TRUE(service::ParseJson(service::NAVI_SVAPI_DOWNLOADER_VERSION(), downloader));
    EXPECT_EQ(downloader["major_version"].asUInt(), 23052402u);

    std::string token = service::OpenSession(app::AppSettings().uuid);
    // Asserted, because the calls below need a usable token.
    ASSERT_EQ(token.size(), 32u);

    Json::Value models;
    ASSERT_TRUE(service::ParseJson(service::NAVI_SVAPI_MODEL_LIST(token), models));
    ASSERT_EQ(models["models"].size(), 2u);
    const Json::Value& al24 = models["models"][0]["submodels"][0];
    EXPECT_EQ(models["models"][0]["name"].asString(), "알더");
    // The picture's address is absolute and follows the scheme and host the client used, so it
    // differs between the two runs.
    EXPECT_EQ(al24["image_url"].asString(),
              std::string(GetParam() ? "https" : "http") + "://" + m_server.Host() + "/pictures/al24.png");
    EXPECT_FALSE(al24.isMember("latest"));

    service::LatestVersionInfo info;
    ASSERT_TRUE(service::ParseLatestVersion(service::NAVI_SVAPI_VERSION_NEW("ALDER", "AL-24", token), info));
    EXPECT_EQ(info.updateId, "7");
    EXPECT_EQ(info.map, "24.10");
    // A code with a blank is encoded once on the wire and found by the server.
    ASSERT_TRUE(service::ParseLatestVersion(service::NAVI_SVAPI_VERSION_NEW("ALDER", "AL 25", token), info));
    EXPECT_EQ(info.updateId, "8");

    Json::Value map, firmware;
    // The first argument selects the list: 1 gives the map files, 0 the firmware files.
    ASSERT_TRUE(service::ParseJson(service::NAVI_SVAPI_FILE_LIST(1, "7", token), map));
    ASSERT_TRUE(service::ParseJson(service::NAVI_SVAPI_FILE_LIST(0, "7", token), firmware));
    ASSERT_EQ(map["files"].size(), 2u);
    EXPECT_EQ(map["files"][0]["path"].asString(), "/NAVI/ZQ/DATA/KOR/map_version.set");
    EXPECT_EQ(map["files"][1]["size"].asUInt(), 5000u);
    EXPECT_EQ(firmware["files"].size(), 2u);

    service::SetAccessToken(token);
    // The report takes its update id from these shared facts, not from an argument. It is kept as
    // the text "7" and arrives in the report's body as the number 7.
    service::Facts().latest.updateId = "7";
    service::ReportAndCloseSession(1, "I'm ok", token);
    // RawStatus() sends a single request without opening a new session, so the refusal shows as
    // 401 and adds just one entry to the journal.
    EXPECT_EQ(RawStatus("update/v1/model/list", token), 401) << "the closed session's token is refused";

    std::vector<Json::Value> journal = m_server.Journal();
    std::vector<std::string> events;
    for (const Json::Value& e : journal)
        events.push_back(e["event"].asString());
    // The two "latest" entries are for AL-24 and AL 25, the two "file_list" entries for map and
    // firmware. The final "model_list" is the refused one, at index 9.
    EXPECT_EQ(events, (std::vector<std::string>{"downloader_version", "session_create", "model_list",
                                                "latest", "latest", "file_list", "file_list", "report",
                                                "session_delete", "model_list"}));
    EXPECT_EQ(journal[1]["body"]["uuid"].asString(), "1234-5678-90-12");
    const Json::Value& report = journal[7];
    EXPECT_EQ(report["override"].asString(), "PUT");
    EXPECT_EQ(report["token"].asString(), token);
    EXPECT_EQ(report["body"]["result"].asInt(), 1);
    EXPECT_EQ(report["body"]["update_id"].asInt(), 7);
    EXPECT_EQ(report["body"]["message"].asString(), "I'm ok");
    EXPECT_EQ(journal[9]["status"].asInt(), 401);
}

// The server itself (the client would open a new session and repeat the call).
TEST_P(ServerCalls, CallsWithoutAValidTokenAreRefused) {
    // The cases are an empty token, a token of the right length that was not issued in this test,
    // and an empty token on another path.
    EXPECT_EQ(RawStatus("update/v1/model/list", ""), 401);
    EXPECT_EQ(RawStatus("update/v1/model/list", "0123456789abcdef0123456789abcdef"), 401);
    EXPECT_EQ(RawStatus("update/v1/updates/7/map/files", ""), 401);
    for (const Json::Value& e : m_server.Journal())
        EXPECT_EQ(e["status"].asInt(), 401) << e["event"].asString();
}

// A refusal reaches the caller as an empty text. ParseLatestVersion() accepts an empty text and
// empties the identifier, so that is how an unknown vehicle shows further up.
TEST_P(ServerCalls, UnknownVehicleAndUpdateGiveNoAnswer) {
    std::string token = service::OpenSession("u");
    EXPECT_EQ(service::NAVI_SVAPI_VERSION_NEW("BIRCH", "BR-1", token), "");
    EXPECT_EQ(service::NAVI_SVAPI_VERSION_NEW("NOPE", "X", token), "");
    EXPECT_EQ(service::NAVI_SVAPI_FILE_LIST(1, "99", token), "");
}

// The file has 70000 bytes, numbered 0 to 69999. A range from 1000 leaves 69000 bytes, one from
// 69999 leaves 1, and one from 70000 starts past the end and gives 416. A path with ".." is
// refused even when it would lead back to an existing file, and backslashes work as separators.
TEST_P(ServerCalls, DownloadsAnswerRangesAndRefuseEscapingPaths) {
    // bytes set to npos means that the body's size is not checked, as for the 404 answers, whose
    // body is not fixed here. An empty contentRange likewise skips the header check.
    struct Case {
        std::string path, range;
        long status;
        size_t bytes;
        std::string contentRange;
    };
    std::vector<Case> cases = {
        {.path = "/APP/app.bin", .range = "", .status = 200, .bytes = 70000, .contentRange = ""},
        {.path = "/APP/app.bin",
         .range = "bytes=0-",
         .status = 206,
         .bytes = 70000,
         .contentRange = "bytes 0-69999/70000"},
        {.path = "/APP/app.bin",
         .range = "bytes=1000-",
         .status = 206,
         .bytes = 69000,
         .contentRange = "bytes 1000-69999/70000"},
        {.path = "\\APP\\app.bin",
         .range = "bytes=69999-",
         .status = 206,
         .bytes = 1,
         .contentRange = "bytes 69999-69999/70000"},
        {.path = "/APP/app.bin",
         .range = "bytes=70000-",
         .status = 416,
         .bytes = 0,
         .contentRange = "bytes */70000"},
        {.path = "/APP/../APP/app.bin",
         .range = "",
         .status = 404,
         .bytes = std::string::npos,
         .contentRange = ""},
        {.path = "/../../catalogue.json",
         .range = "",
         .status = 404,
         .bytes = std::string::npos,
         .contentRange = ""},
        {.path = "/APP/missing.bin",
         .range = "",
         .status = 404,
         .bytes = std::string::npos,
         .contentRange = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.range);
        platform::HttpRequest request;
        // The request is built by hand and sent below the service layer, so the ".." parts go into
        // the address exactly as the table has them.
        request.url = app::AppSettings().scheme + "://" + m_server.Host() +
                      "/update/v1/updates/7/firmware/files/downloads?path=" + c.path;
        // The backslash is the one character here that needs encoding. The replacement contains
        // none itself, so going on at the next index cannot replace it twice.
        for (size_t i = 0; i < request.url.size(); ++i)
            if (request.url[i] == '\\')
                request.url.replace(i, 1, "%5C");
        if (!c.range.empty())
            request.headers.push_back("Range: " + c.range);
        request.caFile = app::AppSettings().caFile;
        platform::HttpResponse response = platform::PerformHttpRequest(request);
        // An HTTP error such as 404 or 416 still counts as a completed transport; a false value
        // here means that no answer came and the status has no meaning.
        ASSERT_TRUE(response.transportOk) << response.errorMessage;
        EXPECT_EQ(response.status, c.status);
        if (c.bytes != std::string::npos) {
            EXPECT_EQ(response.body.size(), c.bytes);
        }
        if (!c.contentRange.empty()) {
            EXPECT_NE(response.rawHeaders.find("Content-Range: " + c.contentRange), std::string::npos);
        }
    }
}

// The scheme must be recognised whatever its case. Over HTTPS, treating "HTTPS" as plain HTTP
// would send clear text to a TLS port and give an empty answer.
TEST_P(ServerCalls, UpperCaseSchemeKeepsItsMeaning) {
    std::string address =
        std::string(GetParam() ? "HTTPS" : "HTTP") + "://" + m_server.Host() + "/update/v1/downloader/latest";
    EXPECT_NE(service::HttpServiceRequest(address, "", service::kServiceHeaders, "{}", service::kVerbGet),
              "");
}

// The generator turns the parameter into a readable ending, so a failing test's name ends in
// "http" or "https" instead of an index.
INSTANTIATE_TEST_SUITE_P(HttpAndHttps, ServerCalls, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "https" : "http"; });

// Stands apart from the parameterised tests because it needs a client that does not know the test
// CA, whereas they always pass the CA to an HTTPS client.
TEST(ServerCertificates, UntrustedCertificateIsRefused) {
    const testsupport::TempFolder folder("mirevo-server-cert");
    const fs::path temp = folder.Path();
    testsupport::IsolateEnvironment(temp);
    testsupport::MakeContent(temp / "content");
    testsupport::TestCa ca;
    ASSERT_TRUE(testsupport::MakeTestCa(temp / "ca", ca));
    updateserver::ServerOptions options;
    options.https = true;
    options.cert = ca.serverCert.string();
    options.key = ca.serverKey.string();
    testsupport::RunningServer server;
    ASSERT_TRUE(server.Start(temp / "content", options));
    // The empty CA path leaves the client without the test CA, so the server's certificate cannot
    // be verified.
    testsupport::UseServer(server.Host(), true, "");
    // Capturing has to begin before the call and ends with GetCapturedStderr(). The refusal is
    // checked in two ways: no token comes back, and the error text is written to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(service::OpenSession("u"), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error (CInternetException)"), std::string::npos);
    // Plain HTTP to a TLS port is no answer either.
    testsupport::UseServer(server.Host(), false);
    EXPECT_EQ(service::OpenSession("u"), "");
}

} // namespace
