// A result report the server did not take waits in its folder and goes with the next run that
// reaches the server: once, oldest first, and the rest keep waiting when the server stops again.
#include <gtest/gtest.h>

#include "service/ServiceApi.h"
#include "service/UnsentReports.h"
#include "tests/service/TestServer.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReportedMessages(const testsupport::RunningServer& server) {
    std::vector<std::string> messages;
    for (const Json::Value& entry : server.Journal()) {
        if (entry["event"].asString() == "report" && entry["status"].asInt() == 200)
            messages.push_back(entry["body"]["message"].asString());
    }
    return messages;
}

size_t Kept(const fs::path& folder) {
    return fs::exists(folder) ? static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})) : 0u;
}

TEST(UnsentReports, AReportTheServerDidNotTakeGoesWithTheNextRunOnce) {
    testsupport::TempFolder temp("mirevo-unsent");
    testsupport::IsolateEnvironment(temp.Path() / "env");
    testsupport::MakeContent(temp.Path() / "content");
    const fs::path kept = temp.Path() / "kept";

    // No server: both reports are kept, in the order they were made.
    testsupport::UseServer("127.0.0.1:9", false); // nothing listens on the discard port
    for (const char* message : {"first", "second"}) {
        std::string unsent;
        service::NAVI_SVAPI_DOWNLOADED_RESULT(1, message, &unsent);
        ASSERT_FALSE(unsent.empty());
        service::KeepUnsentReport(kept.string(), unsent);
    }
    EXPECT_EQ(Kept(kept), 2u);
    EXPECT_EQ(service::SendKeptReports(kept.string()), 0); // still no server: nothing is lost
    EXPECT_EQ(Kept(kept), 2u);

    // The next run reaches the server: each goes once, oldest first, and the folder is empty.
    updateserver::ServerOptions options;
    options.journal = (temp.Path() / "journal").string();
    testsupport::RunningServer server;
    ASSERT_TRUE(server.Start(temp.Path() / "content", options));
    testsupport::UseServer(server.Host(), false);
    service::OpenSession("installation");
    EXPECT_EQ(service::SendKeptReports(kept.string()), 2);
    EXPECT_EQ(Kept(kept), 0u);
    EXPECT_EQ(service::SendKeptReports(kept.string()), 0);
    EXPECT_EQ(ReportedMessages(server), (std::vector<std::string>{"first", "second"}));

    // A report the server takes at once has nothing to keep.
    std::string unsent;
    service::NAVI_SVAPI_DOWNLOADED_RESULT(1, "third", &unsent);
    EXPECT_TRUE(unsent.empty());
}

} // namespace
