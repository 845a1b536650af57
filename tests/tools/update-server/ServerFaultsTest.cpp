// update-server's fault injection, which the download scenarios rely on: each switch does what it
// says, only for the files and the number of downloads it is limited to.
#include "app/AppState.h"
#include "platform/HttpRequest.h"
#include "service/JsonAnswer.h"
#include "service/ServiceApi.h"
#include "service/SessionReporting.h"
#include "tests/service/TestServer.h"
#include "tools/update-server/FileListCache.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

namespace fs = std::filesystem;

class ServerFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        testsupport::MakeContent(m_temp / "content");
    }

    platform::HttpResponse Download(const std::string& path, const std::string& range = "") {
        platform::HttpRequest request;
        request.url =
            "http://" + m_server->Host() + "/update/v1/updates/7/firmware/files/downloads?path=" + path;
        if (!range.empty())
            request.headers.push_back("Range: " + range);
        return platform::PerformHttpRequest(request);
    }
    void Start(const updateserver::ServerOptions& options) {
        m_server = std::make_unique<testsupport::RunningServer>();
        ASSERT_TRUE(m_server->Start(m_temp / "content", options));
        testsupport::UseServer(m_server->Host(), false);
    }

    testsupport::TempFolder m_folder{"mirevo-server-faults"};
    const fs::path m_temp = m_folder.Path();
    std::unique_ptr<testsupport::RunningServer> m_server;
};

TEST_F(ServerFaults, DownloadFaults) {
    struct Case {
        const char* name;
        std::function<void(updateserver::ServerOptions&)> set;
        std::string range;
        bool transportOk;
        long status;
        size_t bytes;
        std::string bodyHas;
    };
    std::vector<Case> cases = {
        {"cut", [](auto& o) { o.cutAfter = 1000; }, "", false, 200, 1000, ""},
        {"cut a resumed range", [](auto& o) { o.cutAfter = 10; }, "bytes=500-", false, 206, 10, ""},
        {"not found", [](auto& o) { o.notFound = true; }, "", true, 404, std::string::npos, "404 Not Found"},
        {"not found as 200", [](auto& o) { o.notFound200 = true; }, "", true, 200, std::string::npos,
         "404 Not Found"},
        {"500", [](auto& o) { o.error500 = true; }, "", true, 500, std::string::npos, ""},
        {"ranges ignored", [](auto& o) { o.ignoreRanges = true; }, "bytes=1000-", true, 200, 70000, ""},
        {"throttled", [](auto& o) { o.throttle = 1000000; }, "bytes=69000-", true, 206, 1000, ""},
        {"other file untouched",
         [](auto& o) {
             o.error500 = true;
             o.faultPath = "swversion";
         },
         "", true, 200, 70000, ""},
        {"body longer than the file", [](auto& o) { o.longBody = 1000; }, "", true, 200, 71000, ""},
        {"resumed body longer than the file", [](auto& o) { o.longBody = 10; }, "bytes=69000-", true, 206,
         1010, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    options.wrongCrc = "app.bin";
    Start(options);
    std::string token = service::OpenSession("u");
    Json::Value list;
    ASSERT_TRUE(service::ParseJson(service::NAVI_SVAPI_FILE_LIST(0, "7", token), list));
    ASSERT_EQ(list["files"].size(), 2u);
    fs::path tree = m_temp / "content/updates/7/firmware";
    for (const Json::Value& f : list["files"]) {
        std::string path = f["path"].asString();
        uint32_t real = updateserver::FileCrc32(tree / path.substr(1));
        if (path == "/APP/app.bin") {
            EXPECT_NE(f["crc"].asUInt(), real);
        } else {
            EXPECT_EQ(f["crc"].asUInt(), real) << path;
        }
        EXPECT_EQ(f["size"].asUInt64(), fs::file_size(tree / path.substr(1)));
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
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(r.transportOk) << path;
        EXPECT_GE(waited, std::chrono::milliseconds(300)) << path;
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(service::OpenSession("u").empty());
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST(ServerOptions, LatencyOption) {
    const struct {
        std::vector<std::string> args;
        bool ok;
        int64_t latency;
    } cases[] = {
        {{"--content", "c", "--latency", "50"}, true, 50},
        {{"--content", "c"}, true, 0},
        {{"--content", "c", "--latency", "-1"}, false, 0},
        {{"--content", "c", "--latency", "60001"}, false, 0},
        {{"--content", "c", "--latency", "5x"}, false, 0},
        {{"--content", "c", "--latency"}, false, 0},
    };
    for (const auto& c : cases) {
        updateserver::ServerOptions options;
        std::string error;
        EXPECT_EQ(updateserver::ParseServerOptions(c.args, options, error), c.ok) << c.args.back();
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
        EXPECT_FALSE(answer.empty());
        Json::Value list;
        EXPECT_FALSE(service::ParseJson(answer, list) && list.isObject() && list["files"].isArray());
    }
}

// A port in use makes the second server fail to start; it never shares the port.
TEST_F(ServerFaults, ASecondServerOnAUsedPortFailsToStart) {
    Start({});
    updateserver::ServerOptions options;
    options.content = (m_temp / "content").string();
    options.port = m_server->Port();
    updateserver::UpdateServer second;
    std::string error;
    EXPECT_FALSE(second.Start(options, error));
    EXPECT_NE(error.find("cannot bind"), std::string::npos) << error;
}

} // namespace
