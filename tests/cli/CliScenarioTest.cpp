// mirevo-cli's download and install against update-server's faults, onto a declared card: what
// the commands exit with and what exists afterwards. Every row names the server's behaviour.
#include "cli/CliCommand.h"
#include "download/FetchFileLists.h"
#include "platform/Console.h"
#include "platform/Files.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/service/TestServer.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using mediatest::ReadFile;
using mediatest::WriteFile;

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
        WriteFile(m_card / "NAVI" / "old.dat", "old map");
        WriteFile(m_card / "swversion" / "swversion.info", kOldRecord);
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
        return ReadFile(m_card / "NAVI" / "old.dat") == "old map" &&
               ReadFile(m_card / "swversion" / "swversion.info") == kOldRecord;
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
        EXPECT_NE(m_err.str().find("(file-lists)"), std::string::npos) << m_err.str();
        EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), 1) << m_err.str();
        EXPECT_TRUE(CardUntouched());
        EXPECT_FALSE(fs::exists(Vehicle() / "APP"));
    }
    Serve();
    ASSERT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
    ASSERT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), 0) << m_err.str();
    EXPECT_FALSE(fs::exists(m_card / "NAVI" / "old.dat"));
    EXPECT_EQ(ReadFile(m_card / "APP" / "app.bin"), std::string(70000, 'a'));
    EXPECT_EQ(ReadFile(m_card / "swversion" / "swversion.info"), "AL.24.1.0.0.7");
}

// A list of nothing, or one entry the client cannot use, is never a smaller update: both commands
// fail and the card keeps its old map; a CRC written as a signed number is the same CRC.
TEST_F(CliScenario, EmptyOrBrokenListsNeverClearTheCard) {
    struct Row {
        const char* fault;
        int exit;
    } const rows[] = {
        {.fault = "empty", .exit = 1},
        {.fault = "missing-crc", .exit = 1},
        {.fault = "null-date", .exit = 1},
        {.fault = "signed-crc", .exit = 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fault);
        updateserver::ServerOptions options;
        options.badList = row.fault;
        Serve(options);
        EXPECT_EQ(Run({"download", "ALDER", "AL-24"}), row.exit) << m_err.str();
        EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), row.exit) << m_err.str();
        if (row.exit != 0) {
            EXPECT_TRUE(CardUntouched());
            continue;
        }
        EXPECT_FALSE(fs::exists(m_card / "NAVI" / "old.dat"));
        EXPECT_EQ(ReadFile(m_card / "APP" / "app.bin"), std::string(70000, 'a'));
        EXPECT_EQ(Run({"verify", "E:\\"}), 0) << m_err.str();
    }
}

// VERIFY_AFTER_COPY=0 leaves the read-back out, as in the window; by default every file is read back.
TEST_F(CliScenario, TheVerifySettingIsHeard) {
    Serve();
    ASSERT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
    const fs::path ini = Tmp() / "env" / "config" / "MirevoQRNB" / "Software_MirevoQRNB_Updater_reserved.ini";
    for (const bool verify : {false, true}) {
        SCOPED_TRACE(verify);
        WriteFile(ini,
                  std::string("[Software\\\\MirevoQRNB\\\\Updater\\\\reserved\\\\]\nVERIFY_AFTER_COPY=") +
                      (verify ? "1" : "0") + "\n");
        EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), 0) << m_err.str();
        EXPECT_EQ(m_out.str().find("E: verify") != std::string::npos, verify) << m_out.str();
        fs::remove_all(m_card / "swversion"); // not up to date any more: the next run copies again
    }
}

// Names and records come from the server and the medium: their control characters reach the
// terminal escaped, never as escape sequences.
TEST_F(CliScenario, ServerAndMediumTextIsPrintedEscaped) {
    std::string catalogue = ReadFile(Tmp() / "content" / "catalogue.json");
    catalogue.replace(catalogue.find("\"알더\""), 8, "\"알더\\u001b]0;owned\\u0007\"");
    WriteFile(Tmp() / "content" / "catalogue.json", catalogue);
    WriteFile(m_card / "swversion" / "swversion.info", "AL\x1b[2J.STD_H.1.0.AL-24");
    Serve();
    struct Row {
        std::vector<std::string> words;
        std::string shown;
    } const rows[] = {
        {.words = {"models"}, .shown = "알더\\x1b]0;owned\\x07"},
        {.words = {"media", "E:\\"}, .shown = "AL\\x1b[2J.STD_H.1.0.AL-24"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.words[0]);
        ASSERT_EQ(Run(row.words), 0) << m_err.str();
        EXPECT_NE(m_out.str().find(row.shown), std::string::npos) << m_out.str();
        EXPECT_EQ(m_out.str().find('\x1b'), std::string::npos);
        EXPECT_EQ(m_out.str().find('\x07'), std::string::npos);
    }
}

// The program itself, for the signal rows: a copy in the test's folder, since mirevo-cli keeps its
// debug log beside itself and the build's program folder must stay as built.
class CliProgram {
  public:
    CliProgram(const fs::path& tmp, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env, const fs::path& errFile,
               const fs::path& outFile = "/dev/null") {
        const fs::path program = tmp / "bin" / "mirevo-cli";
        if (!fs::exists(program)) {
            fs::create_directories(program.parent_path());
            fs::copy_file(MIREVO_PROGRAM_DIR "/mirevo-cli", program);
        }
        std::vector<std::string> argv = {program.string()};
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
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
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

// SIGTERM and SIGINT end the command cleanly with exit code 1: a service call at once (not when a
// slow server answers), a download keeps its resumable part, and an install that has not begun to
// copy leaves the medium as it was (no clearing).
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
        updateserver::ServerOptions silent;
        silent.latencyMs = 60000; // each answer starts a minute late
        Serve(silent);
        {
            CliProgram models(Tmp(), Command({"models"}), env, Tmp() / "err.txt");
            ASSERT_TRUE(models.Started());
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            models.Signal(signal);
            EXPECT_EQ(models.Exit(20), 1) << ReadFile(Tmp() / "err.txt");
        }
        // Install --clear, signalled while the lists are fetched: every answer is slow, so the
        // firmware list is still on its way when the map list's answer has been written.
        updateserver::ServerOptions slow;
        slow.latencyMs = 3000;
        Serve(slow);
        fs::remove(mapDump);
        {
            CliProgram install(Tmp(), Command({"install", "ALDER", "AL-24", "--to", "E:\\", "--clear"}), env,
                               Tmp() / "err.txt");
            ASSERT_TRUE(install.Started());
            ASSERT_TRUE(WaitFor([&] { return fs::exists(mapDump); }, 60)); // the firmware list is on its way
            install.Signal(signal);
            EXPECT_EQ(install.Exit(120), 1) << ReadFile(Tmp() / "err.txt");
        }
        EXPECT_NE(ReadFile(Tmp() / "err.txt").find("interrupted"), std::string::npos)
            << ReadFile(Tmp() / "err.txt");
        EXPECT_TRUE(CardUntouched());

        // Download, signalled during a slow file: it ends between chunks, and a rerun resumes.
        fs::remove(app);
        updateserver::ServerOptions slowFile;
        slowFile.throttle = 10000;
        slowFile.faultPath = "app.bin";
        Serve(slowFile);
        {
            CliProgram download(Tmp(), Command({"download", "ALDER", "AL-24"}), env, Tmp() / "err.txt");
            ASSERT_TRUE(download.Started());
            ASSERT_TRUE(WaitFor([&] { return fs::exists(app); }, 60)); // its transfer has begun
            download.Signal(signal);
            EXPECT_EQ(download.Exit(120), 1) << ReadFile(Tmp() / "err.txt");
        }
        EXPECT_NE(ReadFile(Tmp() / "err.txt").find("interrupted"), std::string::npos)
            << ReadFile(Tmp() / "err.txt");
        EXPECT_LT(fs::file_size(app), 70000u);
        Serve();
        EXPECT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
        EXPECT_EQ(ReadFile(app), std::string(70000, 'a'));
    }
}

// Every line of --json output is one event object; empty when a line is not JSON.
std::vector<Json::Value> Events(const std::string& text) {
    std::vector<Json::Value> events;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        Json::Value event;
        Json::CharReaderBuilder builder;
        std::string error;
        std::istringstream in(line);
        if (!Json::parseFromStream(builder, in, &event, &error) || !event.isObject()) {
            ADD_FAILURE() << "not an event: " << line;
            return {};
        }
        events.push_back(event);
    }
    return events;
}

// "phase:lists phase:download file_done×3 …": the events in order, repeats counted.
std::string Story(const std::vector<Json::Value>& events) {
    std::string story, last;
    int repeats = 0;
    auto flush = [&] {
        if (!last.empty())
            story += (story.empty() ? "" : " ") + last + (repeats > 1 ? "x" + std::to_string(repeats) : "");
    };
    for (const Json::Value& e : events) {
        std::string word = e["event"].asString();
        if (word == "phase" || word == "end")
            word += ":" + e["job"].asString() + ":" + e[word == "phase" ? "phase" : "result"].asString();
        else if (word != "summary")
            word += ":" + e["job"].asString();
        if (word == last) {
            ++repeats;
            continue;
        }
        flush();
        last = word;
        repeats = 1;
    }
    flush();
    return story;
}

// --json: one event per line; a cut transfer is tried again after its pause and resumes; the last
// line sums up with the exit code; a second run has nothing to do (exit 3).
TEST_F(CliScenario, JsonEventsOfADownloadWithARetryThenNothingToDo) {
    updateserver::ServerOptions cut;
    cut.cutAfter = 30000;
    cut.faultPath = "app.bin";
    cut.faultTimes = 1;
    Serve(cut);
    ASSERT_EQ(Run({"--json", "download", "ALDER", "AL-24"}), 0) << m_err.str();
    std::vector<Json::Value> events = Events(m_out.str());
    EXPECT_TRUE(
        std::regex_match(Story(events), std::regex("phase:download:lists phase:download:download "
                                                   "(file_done:download(x2)? )?retry:download "
                                                   "file_done:download(x[23])? end:download:ok summary")))
        << Story(events);
    int filesDone = 0;
    for (const Json::Value& e : events)
        filesDone += e["event"] == "file_done";
    EXPECT_EQ(filesDone, 3);
    EXPECT_EQ(events.back()["exit"], 0);
    EXPECT_EQ(events.back()["jobs"]["download"], "ok");
    EXPECT_EQ(m_err.str(), "") << "a retried transfer is no error";
    EXPECT_EQ(ReadFile(Vehicle() / "APP" / "app.bin"), std::string(70000, 'a'));

    ASSERT_EQ(Run({"--json", "download", "ALDER", "AL-24"}), 3) << m_err.str();
    events = Events(m_out.str());
    EXPECT_EQ(Story(events), "phase:download:lists end:download:up-to-date summary");
    EXPECT_EQ(events.back()["exit"], 3);
}

// One download, two cards at once, one of them bad (a folder stands where a file must go): the
// good card gets the whole update and its records, the bad one fails alone without records, one
// result each, exit 1. Installing onto the good card again has nothing to do and touches nothing.
// A full download disk is told as such at once: no retries, never "check the network"; what arrived
// is kept, and the next run completes the download.
TEST_F(CliScenario, AFullDownloadDiskIsToldAsSuch) {
    Serve();
    platform::InjectWriteFault(platform::kDiskFull, 50000);
    EXPECT_EQ(Run({"download", "ALDER", "AL-24"}), 1);
    platform::InjectWriteFault(platform::kOk, 0);
    EXPECT_NE(m_err.str().find("(disk-full)"), std::string::npos) << m_err.str();
    EXPECT_EQ(m_err.str().find("네트워크"), std::string::npos) << m_err.str();
    EXPECT_EQ(m_out.str().find("retry"), std::string::npos) << m_out.str();
    EXPECT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
}

// A card mounted read-only (its write-protect switch on) is told as such and left alone; the server
// hears the same reason as from the window.
TEST_F(CliScenario, AWriteProtectedCardIsToldAndLeftAlone) {
    updateserver::ServerOptions options;
    options.journal = (Tmp() / "journal.jsonl").string();
    Serve(options);
    ASSERT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
    const fs::path locked = Tmp() / "locked";
    WriteFile(locked / "NAVI" / "old.dat", "old map");
    std::string line = MountLine(40, "65:145", "/dev/sdz1", locked.string());
    line.replace(line.find("rw,relatime"), 11, "ro,relatime");
    SetMounts(line);
    for (const char* how : {"--clear", "--format"}) {
        SCOPED_TRACE(how);
        EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "D:", how}), 1);
        EXPECT_NE(m_err.str().find("(write-protected)"), std::string::npos) << m_err.str();
        EXPECT_EQ(ReadFile(locked / "NAVI" / "old.dat"), "old map");
        std::string reported;
        for (const Json::Value& e : m_server->Journal()) {
            if (e["event"] == "report")
                reported = e["body"]["message"].asString();
        }
        EXPECT_EQ(reported, "Update failed: the medium is write-protected.");
    }
}

TEST_F(CliScenario, InstallOntoTwoCardsOneBadCardFailsAlone) {
    Serve();
    ASSERT_EQ(Run({"download", "ALDER", "AL-24"}), 0) << m_err.str();
    const fs::path bad = DeclareCard('F', "bad");
    fs::create_directories(bad / "APP" / "app.bin");
    EXPECT_EQ(Run({"--json", "install", "ALDER", "AL-24", "--to", "E:", "--to", "F:\\", "--clear"}), 1)
        << m_err.str();
    const std::vector<Json::Value> events = Events(m_out.str());
    ASSERT_FALSE(events.empty());
    Json::Value results;
    results["E:"] = "ok";
    results["F:"] = "failed";
    EXPECT_EQ(events.back()["jobs"], results);
    std::vector<std::string> failedPaths;
    for (const Json::Value& e : events) {
        if (e["event"] == "file_failed")
            failedPaths.push_back(e["job"].asString() + e["path"].asString());
    }
    EXPECT_EQ(failedPaths, std::vector<std::string>{"F:/APP/app.bin"});
    EXPECT_EQ(ReadFile(m_card / "APP" / "app.bin"), std::string(70000, 'a'));
    EXPECT_EQ(ReadFile(m_card / "swversion" / "swversion.info"), "AL.24.1.0.0.7");
    EXPECT_FALSE(fs::exists(bad / "swversion" / "swversion.info"));
    EXPECT_NE(m_err.str().find("mirevo-cli: F: "), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("(copy-incomplete: 1 of 3 files)"), std::string::npos) << m_err.str();
    EXPECT_EQ(m_err.str().find("mirevo-cli: E: "), std::string::npos) << m_err.str();

    WriteFile(m_card / "NAVI" / "mine.txt", "kept");
    EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:", "--clear"}), 3) << m_err.str();
    EXPECT_EQ(ReadFile(m_card / "NAVI" / "mine.txt"), "kept");
    EXPECT_EQ(m_out.str(), "E: lists\nE: up-to-date: 3 of 3 files good\n");
    for (const char* again : {"E:\\", "e:"}) {
        EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:", "--to", again, "--clear"}), 1) << again;
        EXPECT_NE(m_err.str().find("(named twice)"), std::string::npos) << m_err.str();
    }
    EXPECT_EQ(ReadFile(m_card / "NAVI" / "mine.txt"), "kept");
}

// Quiet by default: standard error stays empty and standard output (not a terminal) has one line
// per phase; --verbose adds the debug trace on standard error.
TEST_F(CliScenario, QuietByDefaultTheTraceOnlyWithVerbose) {
    Serve();
    const std::map<std::string, std::string> env = {
        {"MIREVO_VOLUMES", m_declared},
        {"XDG_CONFIG_HOME", (Tmp() / "env" / "config").string()},
        {"XDG_RUNTIME_DIR", (Tmp() / "env" / "runtime").string()}};
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        fs::remove_all(Vehicle());
        std::vector<std::string> words = {"download", "ALDER", "AL-24"};
        if (verbose)
            words.insert(words.begin(), "--verbose");
        {
            CliProgram download(Tmp(), Command(words), env, Tmp() / "err.txt", Tmp() / "out.txt");
            ASSERT_TRUE(download.Started());
            EXPECT_EQ(download.Exit(120), 0) << ReadFile(Tmp() / "err.txt");
        }
        EXPECT_EQ(ReadFile(Tmp() / "out.txt"), "download: lists\n"
                                               "download: download (3 files, 0.1 MB)\n"
                                               "download: ok: 3 of 3 files good\n");
        const std::string err = ReadFile(Tmp() / "err.txt");
        if (verbose)
            EXPECT_NE(err.find("___LOG_DOWN_START_"), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
    platform::SetDebugEcho(true);
}

} // namespace
