// update-server's fault injection, which the download scenarios rely on: each switch does what it
// says, only for the files and the number of downloads it is limited to.
#include "platform/HttpRequest.h"
#include "service/JsonAnswer.h"
#include "service/ServiceApi.h"
#include "tests/service/TestServer.h"
#include "tools/update-server/FileListCache.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace fs = std::filesystem;

// Sends real HTTP requests to an update server whose ServerOptions make it cut, lengthen, refuse,
// delay or falsify its answers, and checks what the client side receives. SetUp only prepares the
// environment and the content; a test fills the options and calls Start, which must come before
// Download because m_server is null until then. Download fetches one file of update 7, while the
// service functions open sessions and fetch file lists from the same server. The option parser is
// tested without any server.
class ServerFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        testsupport::MakeContent(m_temp / "content");
    }

    // The path goes into the query string unescaped, so it must not hold characters such as a
    // space or &. An empty range sends no Range header and asks for the whole file.
    platform::HttpResponse Download(const std::string& path, const std::string& range = "") {
        platform::HttpRequest request;
        request.url =
            "http://" + m_server->Host() + "/update/v1/updates/7/firmware/files/downloads?path=" + path;
        if (!range.empty())
            request.headers.push_back("Range: " + range);
        return platform::PerformHttpRequest(request);
    }
    // Can be called again within a test: the assignment destroys the server of the previous call
    // before the new one starts. The ASSERT_TRUE leaves only this function, so after a failed
    // start the calling test still goes on.
    void Start(const updateserver::ServerOptions& options) {
        m_server = std::make_unique<testsupport::RunningServer>();
        ASSERT_TRUE(m_server->Start(m_temp / "content", options));
        testsupport::UseServer(m_server->Host(), false);
    }

    testsupport::TempFolder m_folder{"mirevo-server-faults"};
    // Initialised from m_folder, so it must be declared after it. m_server comes last and is
    // therefore destroyed first, while the content folder still exists.
    const fs::path m_temp = m_folder.Path();
    std::unique_ptr<testsupport::RunningServer> m_server;
};

TEST_F(ServerFaults, DownloadFaults) {
    // The rows name their members in the order declared here, as designated initialisers require.
    // A `bytes` of npos means that the body's size is not checked, and an empty `bodyHas` that its
    // text is not.
    struct Case {
        const char* name;
        std::function<void(updateserver::ServerOptions&)> set;
        std::string range;
        bool transportOk;
        long status;
        size_t bytes;
        std::string bodyHas;
    };
    // The numbers follow from app.bin being 70000 bytes long: a range from 69000 leaves 1000, and
    // a long body adds to what was asked for, 70000 + 1000 or 1000 + 10. cutAfter counts bytes of
    // the answer, not positions in the file, so a cut at 10 in a range from 500 delivers 10 bytes.
    // A cut answer still brings its status, but transportOk is false.
    std::vector<Case> cases = {
        {.name = "cut",
         .set = [](auto& o) { o.cutAfter = 1000; },
         .range = "",
         .transportOk = false,
         .status = 200,
         .bytes = 1000,
         .bodyHas = ""},
        {.name = "cut a resumed range",
         .set = [](auto& o) { o.cutAfter = 10; },
         .range = "bytes=500-",
         .transportOk = false,
         .status = 206,
         .bytes = 10,
         .bodyHas = ""},
        {.name = "not found",
         .set = [](auto& o) { o.notFound = true; },
         .range = "",
         .transportOk = true,
         .status = 404,
         .bytes = std::string::npos,
         .bodyHas = "404 Not Found"},
        {.name = "not found as 200",
         .set = [](auto& o) { o.notFound200 = true; },
         .range = "",
         .transportOk = true,
         .status = 200,
         .bytes = std::string::npos,
         .bodyHas = "404 Not Found"},
        {.name = "500",
         .set = [](auto& o) { o.error500 = true; },
         .range = "",
         .transportOk = true,
         .status = 500,
         .bytes = std::string::npos,
         .bodyHas = ""},
        {.name = "ranges ignored",
         .set = [](auto& o) { o.ignoreRanges = true; },
         .range = "bytes=1000-",
         .transportOk = true,
         .status = 200,
         .bytes = 70000,
         .bodyHas = ""},
        {.name = "throttled",
         .set = [](auto& o) { o.throttle = 1000000; },
         .range = "bytes=69000-",
         .transportOk = true,
         .status = 206,
         .bytes = 1000,
         .bodyHas = ""},
        {.name = "other file untouched",
         .set =
             [](auto& o) {
                 // The fault is on but limited to paths that faultPath matches; /APP/app.bin is
                 // not one, so it must arrive whole.
                 o.error500 = true;
                 o.faultPath = "swversion";
             },
         .range = "",
         .transportOk = true,
         .status = 200,
         .bytes = 70000,
         .bodyHas = ""},
        {.name = "body longer than the file",
         .set = [](auto& o) { o.longBody = 1000; },
         .range = "",
         .transportOk = true,
         .status = 200,
         .bytes = 71000,
         .bodyHas = ""},
        {.name = "resumed body longer than the file",
         .set = [](auto& o) { o.longBody = 10; },
         .range = "bytes=69000-",
         .transportOk = true,
         .status = 206,
         .bytes = 1010,
         .bodyHas = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh options for each row, so no switch of an earlier case stays on.
        updateserver::ServerOptions options;
        c.set(options);
        Start(options);
        platform::HttpResponse r = Download("/APP/app.bin", c.range);
        EXPECT_EQ(r.transportOk, c.transportOk) << r.errorMessage;
        EXPECT_EQ(r.status, c.status);
        if (c.bytes != std::string::npos) {
            EXPECT_EQ(r.body.size(), c.bytes);
        }
        if (!c.bodyHas.empty()) {
            EXPECT_NE(r.body.find(c.bodyHas), std::string::npos);
        }
    }
}

TEST_F(ServerFaults, FaultTimesLimitsTheFaultyAnswers) {
    updateserver::ServerOptions options;
    // The first download is cut at 100 bytes and uses up the one fault. The second resumes there
    // and must get all the rest, 70000 - 100 = 69900; were the fault still active, it would stop
    // at 100 again.
    options.cutAfter = 100;
    options.faultTimes = 1;
    Start(options);
    platform::HttpResponse first = Download("/APP/app.bin");
    platform::HttpResponse second = Download("/APP/app.bin", "bytes=100-");
    EXPECT_FALSE(first.transportOk);
    EXPECT_EQ(first.body.size(), 100u);
    ASSERT_TRUE(second.transportOk);
    EXPECT_EQ(second.status, 206);
    EXPECT_EQ(second.body.size(), 69900u);
}

TEST_F(ServerFaults, ListsCarryTheFilesCrcUnlessAWrongOneIsAsked) {
    updateserver::ServerOptions options;
    // The option takes the bare file name, while the list gives the path /APP/app.bin.
    options.wrongCrc = "app.bin";
    Start(options);
    std::string token = service::OpenSession("u");
    Json::Value list;
    ASSERT_TRUE(service::ParseJson(service::NAVI_SVAPI_FILE_LIST(0, "7", token), list));
    // Asserted before the loop, which would check nothing on an empty list.
    ASSERT_EQ(list["files"].size(), 2u);
    fs::path tree = m_temp / "content/updates/7/firmware";
    for (const Json::Value& f : list["files"]) {
        std::string path = f["path"].asString();
        // List paths start with a slash. Joining an absolute path with operator/ would drop
        // `tree`, so the slash is cut off first.
        uint32_t real = updateserver::FileCrc32(tree / path.substr(1));
        if (path == "/APP/app.bin") {
            EXPECT_NE(f["crc"].asUInt(), real);
        } else {
            EXPECT_EQ(f["crc"].asUInt(), real) << path;
        }
        EXPECT_EQ(f["size"].asUInt64(), fs::file_size(tree / path.substr(1)));
        // A missing date reads as 0 and fails here.
        EXPECT_GT(f["modified_date"].asInt64(), 1600000000);
    }
}

// A slow link: every answer, service call or download, waits the given time before it starts.
TEST_F(ServerFaults, LatencyDelaysEveryAnswer) {
    updateserver::ServerOptions options;
    options.latencyMs = 300;
    Start(options);
    for (const std::string& path : {std::string("/APP/app.bin"), std::string("/swversion/swversion.info")}) {
        const auto start = std::chrono::steady_clock::now();
        platform::HttpResponse r = Download(path);
        // Only the lower bound is checked, as a busy machine may take longer. The steady clock is
        // not moved by changes of the system time.
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(r.transportOk) << path;
        EXPECT_GE(waited, std::chrono::milliseconds(300)) << path;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(service::OpenSession("u").empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

// A suite name of its own: GoogleTest does not let TEST and TEST_F share one, and no server is
// needed here.
TEST(ServerOptions, LatencyOption) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        int64_t latency;
    } cases[] = {
        {.args = {"--content", "c", "--latency", "50"}, .ok = true, .latency = 50},
        {.args = {"--content", "c"}, .ok = true, .latency = 0},
        {.args = {"--content", "c", "--latency", "-1"}, .ok = false, .latency = 0},
        {.args = {"--content", "c", "--latency", "60001"}, .ok = false, .latency = 0},
        {.args = {"--content", "c", "--latency", "5x"}, .ok = false, .latency = 0},
        {.args = {"--content", "c", "--latency"}, .ok = false, .latency = 0},
    };
    for (const auto& c : cases) {
        updateserver::ServerOptions options;
        std::string error;
        // The last argument identifies the row in a failure message.
        EXPECT_EQ(updateserver::ParseServerOptions(c.args, options, error), c.ok) << c.args.back();
        // The latency in refused rows is only a filler and is not compared.
        if (c.ok) {
            EXPECT_EQ(options.latencyMs, c.latency);
        }
    }
}

// The list faults answer 200 with a body that is no list: the client must not take it for one.
TEST_F(ServerFaults, BadListsAnswer200WithoutAList) {
    for (const char* kind : {"html", "truncated", "deep"}) {
        SCOPED_TRACE(kind);
        updateserver::ServerOptions options;
        options.badList = kind;
        Start(options);
        const std::string answer = service::NAVI_SVAPI_FILE_LIST(1, "7", service::OpenSession("u"));
        // A body must have arrived; an empty answer would also fail to parse and hide that the
        // fault did not act.
        EXPECT_FALSE(answer.empty());
        Json::Value list;
        // The order matters: jsoncpp allows a lookup by key only on an object or null, so
        // isObject() has to be tested before "files" is read. The answer may fail at any of the
        // three steps.
        EXPECT_FALSE(service::ParseJson(answer, list) && list.isObject() && list["files"].isArray());
    }
}

// A port in use makes the second server fail to start; it never shares the port.
TEST_F(ServerFaults, ASecondServerOnAUsedPortFailsToStart) {
    Start({});
    updateserver::ServerOptions options;
    // The content folder is a valid one, which leaves the port as the reason to fail.
    options.content = (m_temp / "content").string();
    options.port = m_server->Port();
    updateserver::UpdateServer second;
    std::string error;
    EXPECT_FALSE(second.Start(options, error));
    // The message ties the failure to the port rather than to some other start error.
    EXPECT_NE(error.find("cannot bind"), std::string::npos) << error;
}

} // namespace
