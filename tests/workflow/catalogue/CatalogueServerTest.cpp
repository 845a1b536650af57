// The catalogue against update-server: the loader with pictures after server failures, and
// mirevo-cli's models and latest commands in-process.
#include "app/AppState.h"
#include "app/Settings.h"
#include "cli/CliCommand.h"
#include "platform/SettingsStore.h"
#include "service/JsonAnswer.h"
#include "tests/service/RawHttpListener.h"
#include "tests/service/TestServer.h"
#include "workflow/CatalogueLoader.h"
#include "workflow/SubmodelPicture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;

// The server fails the model list twice and then answers, so this passes only if LoadCatalogue
// tries again by itself. The journal is then used to count the attempts.
TEST(CatalogueLoaderServer, LoadsModelsAndPicturesAfterServerFailures) {
    const testsupport::TempFolder folder("mirevo-loader-server");
    const fs::path temp = folder.Path();
    testsupport::IsolateEnvironment(temp);
    testsupport::MakeContent(temp / "content");
    updateserver::ServerOptions options;
    options.failModelList = 2;
    options.journal = (temp / "journal.jsonl").string();
    testsupport::RunningServer server;
    ASSERT_TRUE(server.Start(temp / "content", options));
    testsupport::UseServer(server.Host(), false);
    // The catalogue is shared by the whole process; rows left by another test would spoil the
    // counts below.
    workflow::Catalogue().Clear();

    workflow::WorkerThread::Context worker;
    workflow::CatalogueLoaderOptions loader;
    // A pause of 10 ms keeps the repeated attempts from slowing the test.
    loader.pause = std::chrono::milliseconds(10);
    workflow::LoadCatalogue(worker, loader);

    std::vector<workflow::ModelEntry> rows = workflow::Catalogue().Rows();
    // ASSERT rather than EXPECT: the lines below index into these vectors, which would be
    // undefined behaviour if they were shorter.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].submodels.size(), 2u);
    EXPECT_EQ(rows[0].submodels[0].name, "알더 2024");
    EXPECT_TRUE(rows[0].submodels[0].image.HasPixels()) << "picture fetched by its URL and decoded";
    EXPECT_FALSE(rows[0].submodels[1].image.HasPixels()) << "a missing picture leaves the image empty";
    int sessions = 0;
    for (const Json::Value& e : server.Journal())
        sessions += e["event"].asString() == "session_create";
    // Two failed attempts and the one that succeeds make 2 + 1 = 3, so each attempt opens a
    // session of its own instead of reusing the last.
    EXPECT_EQ(sessions, 3);
    workflow::Catalogue().Clear();
}

// Runs the command line in-process against a server started afresh for each test. The order of the
// members matters: m_temp is initialised from m_folder, so m_folder must be declared first, and
// m_server is destroyed before the folder that holds its content and journal.
class CliAgainstServer : public ::testing::Test {
  protected:
    void SetUp() override {
        testsupport::IsolateEnvironment(m_temp);
        testsupport::MakeContent(m_temp / "content");
        updateserver::ServerOptions options;
        options.journal = (m_temp / "journal.jsonl").string();
        ASSERT_TRUE(m_server.Start(m_temp / "content", options));
    }
    void TearDown() override { workflow::Catalogue().Clear(); }
    // Both streams are emptied first, so after a second Run in one test they hold only that call's
    // output. The return value is the exit code.
    int Run(std::vector<std::string> argv) {
        m_out.str("");
        m_err.str("");
        return cli::RunCli(argv, m_out, m_err);
    }
    testsupport::TempFolder m_folder{"mirevo-cli"};
    const fs::path m_temp = m_folder.Path();
    testsupport::RunningServer m_server;
    std::ostringstream m_out, m_err;
};

TEST_F(CliAgainstServer, ModelsAsJson) {
    ASSERT_EQ(Run({"--server", m_server.Host(), "--http", "--json", "models"}), 0) << m_err.str();
    Json::Value root;
    ASSERT_TRUE(service::ParseJson(m_out.str(), root));
    ASSERT_EQ(root["models"].size(), 2u);
    const Json::Value& sub = root["models"][0]["submodels"][0];
    EXPECT_EQ(root["models"][0]["model"].asString(), "ALDER");
    EXPECT_EQ(root["models"][0]["name"].asString(), "알더");
    EXPECT_EQ(sub["submodel"].asString(), "AL-24");
    // asInt also converts null and booleans, so the JSON type is checked separately; a generation
    // sent as text would fail here.
    EXPECT_TRUE(sub["generation"].isInt());
    EXPECT_EQ(sub["generation"].asInt(), 2);
    EXPECT_EQ(sub["year"].asString(), "2024");
    EXPECT_EQ(sub["description"].asString(), "ALDER_AL24");
    EXPECT_EQ(sub["image_url"].asString(), "http://" + m_server.Host() + "/pictures/al24.png");
    // The command closes the session it opened.
    std::vector<Json::Value> journal = m_server.Journal();
    // Calling back() on an empty vector is undefined, so an empty journal has to end the test
    // here.
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back()["event"].asString(), "session_delete");
}

TEST_F(CliAgainstServer, ModelsAsText) {
    ASSERT_EQ(Run({"--server", m_server.Host(), "--http", "models"}), 0) << m_err.str();
    // The model stands on its own line, and each submodel follows on a line indented by a tab,
    // with code, name, year, generation and description parted by tabs. Searching for the block
    // lets other models stand before or after it.
    EXPECT_NE(m_out.str().find("ALDER\t알더\n\tAL-24\t알더 2024\t2024\t2\tALDER_AL24\n"), std::string::npos)
        << m_out.str();
}

TEST_F(CliAgainstServer, LatestAsJsonAndText) {
    // The submodel "AL 25" is a single argument that contains a space; it must reach the server
    // intact to find release 8.
    ASSERT_EQ(
        Run({"--server", m_server.Host(), "--http", "--mode", "beta", "--json", "latest", "ALDER", "AL 25"}),
        0)
        << m_err.str();
    Json::Value root;
    ASSERT_TRUE(service::ParseJson(m_out.str(), root));
    EXPECT_EQ(root["id"].asString(), "8");
    EXPECT_EQ(root["firmware"].asString(), "AL.25.1.0.0.8");
    EXPECT_EQ(root["map"].asString(), "25.01");
    EXPECT_EQ(root["app"].asString(), "3.2");
    ASSERT_EQ(Run({"--server", m_server.Host(), "--http", "latest", "ALDER", "AL-24"}), 0) << m_err.str();
    // The text form is compared whole, so an extra line or a changed order fails, unlike the JSON
    // checks above, which look up single keys.
    EXPECT_EQ(m_out.str(), "id\t7\nfirmware\tAL.24.1.0.0.7\nmap\t24.10\napp\t3.1\n");
}

// Code 2 stands for a command line that cannot be used, 1 for a well-formed command that could not
// be answered, and 0 for success, help included.
TEST_F(CliAgainstServer, ExitCodes) {
    struct Case {
        std::vector<std::string> argv;
        int code;
    };
    std::string host = m_server.Host();
    // An unknown option, an option without its value, and a missing or surplus operand all give 2
    // even with a good server named. Asking for help gives 0 even when another option and a
    // command surround it.
    std::vector<Case> cases = {
        {.argv = {}, .code = 2},
        {.argv = {"--bogus", "models"}, .code = 2},
        {.argv = {"--server"}, .code = 2},
        {.argv = {"nosuchcommand"}, .code = 2},
        {.argv = {"--server", host, "--http", "latest", "ALDER"}, .code = 2},
        {.argv = {"--server", host, "--http", "models", "extra"}, .code = 2},
        {.argv = {"--server", host, "--http", "latest", "BIRCH", "BR-1"}, .code = 1},
        {.argv = {"--server", host, "--http", "latest", "NOPE", "X"}, .code = 1},
        {.argv = {"--server", "127.0.0.1:1", "--http", "latest", "ALDER", "AL-24"}, .code = 1},
        {.argv = {"help"}, .code = 0},
        {.argv = {"--help"}, .code = 0},
        {.argv = {"--http", "--help", "models"}, .code = 0},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.argv)
            line += a + " ";
        EXPECT_EQ(Run(c.argv), c.code) << line;
        // Every failing case must also explain itself on the error stream, not just return a code.
        if (c.code != 0) {
            EXPECT_FALSE(m_err.str().empty()) << line;
        }
    }
}

TEST_F(CliAgainstServer, SettingsStoreAppliesWithoutOptions) {
    platform::SettingsKey key;
    // The server address and the SSL choice come from the settings store here, since the Run calls
    // below pass neither --server nor --http.
    ASSERT_TRUE(key.OpenOrCreate("Software\\MirevoQRNB\\Updater\\reserved\\"));
    ASSERT_TRUE(key.WriteString("UPDATE_SERVER_URL", m_server.Host()));
    ASSERT_TRUE(key.WriteString("SSL", "0"));
    key.Close();
    ASSERT_EQ(Run({"latest", "ALDER", "AL-24"}), 0) << m_err.str();
    // The first five characters are "id", a tab, "7" and the line end, which is enough to show
    // that the stored server answered.
    EXPECT_EQ(m_out.str().substr(0, 5), "id\t7\n");
    // "SSL" "00" keeps HTTPS, which this plain server cannot answer.
    ASSERT_TRUE(key.OpenOrCreate("Software\\MirevoQRNB\\Updater\\reserved\\"));
    ASSERT_TRUE(key.WriteString("SSL", "00"));
    key.Close();
    // These settings live as long as the process, so they are put back to defaults; otherwise
    // values held from the first run could decide the second.
    app::AppSettings() = app::Settings();
    EXPECT_EQ(Run({"latest", "ALDER", "AL-24"}), 1);
}

TEST(PictureFetch, KeepsAtMostTwoMebibytes) {
    const testsupport::TempFolder folder("mirevo-picture-fetch");
    const fs::path temp = folder.Path();
    testsupport::IsolateEnvironment(temp);
    // The header gives no Content-Length and the body never ends, so the fetch can only finish
    // through its own limit.
    testsupport::RawHttpListener endless("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n",
                                         testsupport::RawHttpListener::Behaviour::kEndless);
    std::optional<std::vector<uint8_t>> data = workflow::FetchImage("http://" + endless.Host() + "/big.png");
    ASSERT_TRUE(data.has_value());
    // Reaching the limit cuts the body and still returns it; it is DecodePicture that then turns
    // the data down.
    EXPECT_EQ(data->size(), workflow::kMaxPictureBytes);
    XIMG image;
    EXPECT_FALSE(workflow::DecodePicture(*data, image));
    // A failed connection gives no value at all, which callers can tell apart from a body that was
    // cut.
    EXPECT_FALSE(workflow::FetchImage("http://127.0.0.1:1/none.png").has_value());
}

} // namespace
