// mirevo-cli's download and install against update-server's faults, onto a declared card: what
// the commands exit with and what exists afterwards. Every row names the server's behaviour.
#include "../media/MediaTestSupport.h"
#include "cli/CliCommand.h"
#include "download/FetchFileLists.h"
#include "tests/service/TestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using mediatest::ReadBytes;
using mediatest::WriteBytes;

const char kOldRecord[] = "ALDER.STD_H.23.9.0.AL-24";

void NoWait(int) {}

class CliScenario : public mediatest::MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        testsupport::IsolateEnvironment(Tmp() / "env");
        testsupport::MakeContent(Tmp() / "content");
        // The download writes the vehicle folder's own swversion records over a listed
        // swversion.info, so a later install would find that file changed: list none here.
        fs::remove_all(Tmp() / "content" / "updates" / "7" / "firmware" / "swversion");
        m_card = DeclareCard('E', "card");
        // A card from an earlier update: what must stay when an update cannot go on.
        WriteBytes(m_card / "NAVI" / "old.dat", "old map");
        WriteBytes(m_card / "swversion" / "swversion.info", kOldRecord);
        download::SetFetchWait(&NoWait);
    }
    void TearDown() override {
        download::SetFetchWait(nullptr);
        MediaFixture::TearDown();
    }
    void Serve(const updateserver::ServerOptions& options = {}) {
        m_server = std::make_unique<testsupport::RunningServer>();
        ASSERT_TRUE(m_server->Start(Tmp() / "content", options));
    }
    std::vector<std::string> Command(std::vector<std::string> words) const {
        std::vector<std::string> argv = {"--server", m_server->Host(), "--http", "--download-dir",
                                         (Tmp() / "Download").string()};
        argv.insert(argv.end(), words.begin(), words.end());
        return argv;
    }
    int Run(std::vector<std::string> words) {
        m_out.str("");
        m_err.str("");
        return cli::RunCli(Command(std::move(words)), m_out, m_err);
    }
    bool CardUntouched() const {
        return ReadBytes(m_card / "NAVI" / "old.dat") == "old map" &&
               ReadBytes(m_card / "swversion" / "swversion.info") == kOldRecord;
    }
    fs::path Vehicle() const { return Tmp() / "Download" / "ALDER_AL24"; }

    fs::path m_card;
    std::unique_ptr<testsupport::RunningServer> m_server;
    std::ostringstream m_out, m_err;
};

// A list the client cannot read is a failed fetch: nothing is downloaded, the card is neither
// cleared nor given records, and both commands exit 1. Readable lists go through.
TEST_F(CliScenario, UnreadableListsFailBeforeAnythingIsTouched) {
    for (const char* kind : {"html", "truncated", "deep"}) {
        SCOPED_TRACE(kind);
        updateserver::ServerOptions options;
        options.badList = kind;
        Serve(options);
        EXPECT_EQ(Run({"download", "ALDER", "AL-24"}), 1) << m_err.str();
        EXPECT_NE(m_err.str().find("file lists could not be fetched"), std::string::npos) << m_err.str();
        EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), 1) << m_err.str();
        EXPECT_TRUE(CardUntouched());
        EXPECT_FALSE(fs::exists(Vehicle() / "APP"));
    }
    Serve();
    ASSERT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
    ASSERT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), 0) << m_err.str();
    EXPECT_FALSE(fs::exists(m_card / "NAVI" / "old.dat"));
    EXPECT_EQ(ReadBytes(m_card / "APP" / "app.bin"), std::string(70000, 'a'));
    EXPECT_EQ(ReadBytes(m_card / "swversion" / "swversion.info"), "AL.24.1.0.0.7");
}

// Names and records come from the server and the medium: their control characters reach the
// terminal escaped, never as escape sequences.
TEST_F(CliScenario, ServerAndMediumTextIsPrintedEscaped) {
    std::string catalogue = ReadBytes(Tmp() / "content" / "catalogue.json");
    catalogue.replace(catalogue.find("\"알더\""), 8, "\"알더\\u001b]0;owned\\u0007\"");
    WriteBytes(Tmp() / "content" / "catalogue.json", catalogue);
    WriteBytes(m_card / "swversion" / "swversion.info", "AL\x1b[2J.STD_H.1.0.AL-24");
    Serve();
    struct Row {
        std::vector<std::string> words;
        std::string shown;
    } const rows[] = {
        {{"models"}, "알더\\x1b]0;owned\\x07"},
        {{"media", "E:\\"}, "AL\\x1b[2J.STD_H.1.0.AL-24"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words[0]);
        ASSERT_EQ(Run(row.words), 0) << m_err.str();
        EXPECT_NE(m_out.str().find(row.shown), std::string::npos) << m_out.str();
        EXPECT_EQ(m_out.str().find('\x1b'), std::string::npos);
        EXPECT_EQ(m_out.str().find('\x07'), std::string::npos);
    }
}

// The program itself, for the signal rows.
class CliProgram {
  public:
    CliProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const fs::path& errFile) {
        std::vector<std::string> argv = {MIREVO_PROGRAM_DIR "/mirevo-cli"};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('='))))
                envText.push_back(entry);
        }
        for (const auto& [name, value] : env)
            envText.push_back(name + "=" + value);
        std::vector<char*> argvPtr, envPtr;
        for (std::string& a : argv)
            argvPtr.push_back(a.data());
        argvPtr.push_back(nullptr);
        for (std::string& e : envText)
            envPtr.push_back(e.data());
        envPtr.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&m_pid, argvPtr[0], &actions, nullptr, argvPtr.data(), envPtr.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CliProgram() {
        if (m_pid > 0 && Exit(0) == kRunning) {
            kill(m_pid, SIGKILL);
            Exit(10);
        }
    }
    bool Started() const { return m_pid > 0; }
    void Signal(int signal) const { kill(m_pid, signal); }
    static constexpr int kRunning = -2;
    // The exit code within `seconds`; −1 when ended by a signal, kRunning when still running.
    int Exit(int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < end);
        return kRunning;
    }

  private:
    pid_t m_pid = -1;
};

bool WaitFor(const std::function<bool()>& condition, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// SIGTERM and SIGINT end the command cleanly with exit code 1: a download keeps its resumable
// part, and an install that has not begun to copy leaves the medium as it was (no clearing).
TEST_F(CliScenario, SignalsEndTheCommandCleanly) {
    Serve();
    ASSERT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str(); // what install will need
    const std::map<std::string, std::string> env = {
        {"MIREVO_VOLUMES", m_declared},
        {"XDG_CONFIG_HOME", (Tmp() / "env" / "config").string()},
        {"XDG_RUNTIME_DIR", (Tmp() / "env" / "runtime").string()}};
    const fs::path app = Vehicle() / "APP" / "app.bin";
    const fs::path mapDump = Tmp() / "Download" / "ALDER_AL24_FileListMap_HttpResponse.json";
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        // Install --clear, signalled while the lists are fetched: every answer is slow, so the
        // firmware list is still on its way when the map list's answer has been written.
        updateserver::ServerOptions slow;
        slow.latencyMs = 3000;
        Serve(slow);
        fs::remove(mapDump);
        {
            CliProgram install(Command({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), env,
                               Tmp() / "err.txt");
            ASSERT_TRUE(install.Started());
            ASSERT_TRUE(WaitFor([&] { return fs::exists(mapDump); }, 60)); // the firmware list is on its way
            install.Signal(signal);
            EXPECT_EQ(install.Exit(120), 1) << ReadBytes(Tmp() / "err.txt");
        }
        EXPECT_NE(ReadBytes(Tmp() / "err.txt").find("interrupted"), std::string::npos)
            << ReadBytes(Tmp() / "err.txt");
        EXPECT_TRUE(CardUntouched());

        // Download, signalled during a slow file: it ends between chunks, and a rerun resumes.
        fs::remove(app);
        updateserver::ServerOptions slowFile;
        slowFile.throttle = 10000;
        slowFile.faultPath = "app.bin";
        Serve(slowFile);
        {
            CliProgram download(Command({"download", "ALDER", "AL-24"}), env, Tmp() / "err.txt");
            ASSERT_TRUE(download.Started());
            ASSERT_TRUE(WaitFor([&] { return fs::exists(app); }, 60)); // its transfer has begun
            download.Signal(signal);
            EXPECT_EQ(download.Exit(120), 1) << ReadBytes(Tmp() / "err.txt");
        }
        EXPECT_NE(ReadBytes(Tmp() / "err.txt").find("interrupted"), std::string::npos)
            << ReadBytes(Tmp() / "err.txt");
        EXPECT_LT(fs::file_size(app), 70000u);
        Serve();
        EXPECT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
        EXPECT_EQ(ReadBytes(app), std::string(70000, 'a'));
    }
}

} // namespace
