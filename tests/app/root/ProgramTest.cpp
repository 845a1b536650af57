// The updater as a process in a real window under Xvfb, driven with xdotool and synchronised on
// the debug log: single instance, the skinned window on the reference server's catalogue, the exit
// through our own question box, a server that never answers, and connections cut mid-download.
#include "tests/app/TestFolders.h"
#include "tests/service/RawHttpListener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string kTools = MIREVO_TOOLS_DIR;

// The program folder laid out again in the test's own folder, where the program writes its
// downloads and its debug log (beside itself): the build's folder stays as it was built.
std::string CopyProgramFolder(const TestFolders& folders) {
    namespace fs = std::filesystem;
    const std::string copy = folders.root + "/program";
    fs::create_directories(copy);
    for (const fs::directory_entry& e : fs::directory_iterator(MIREVO_PROGRAM_DIR)) {
        const std::string name = e.path().filename().string();
        if (name != "Download" && name != "__DEBUG__.txt")
            fs::copy(e.path(), copy + "/" + name, fs::copy_options::recursive);
    }
    return copy;
}

// A child process that is killed when the test leaves, whatever happened.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Waits for the end; -1 when still running after the time-out.
    int Wait(int timeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

void Start(Child& child, const std::vector<std::string>& argv, const std::string& errFile) {
    child.pid = fork();
    if (child.pid == 0) {
        int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
}

bool WaitForText(const std::string& file, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (ReadFile(file).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int Sh(const std::string& command) {
    return system(command.c_str());
}

// A left click at a point of the updater's window.
void ClickAt(int x, int y) {
    Sh("xdotool search --name 'Mirevo QRNB' windowactivate --sync >/dev/null 2>&1; "
       "xdotool mousemove --window $(xdotool search --name 'Mirevo QRNB' | head -1) " +
       std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep 0.1 mouseup 1");
}

// A virtual screen for the program's window; false when it did not come up.
bool StartDisplay(Child& xvfb, const TestFolders& folders, int offset) {
    const std::string display = ":" + std::to_string(90 + offset + getpid() % 500);
    Start(xvfb, {"Xvfb", display, "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
          folders.root + "/xvfb.log");
    setenv("DISPLAY", display.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    return Sh("for i in $(seq 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && exit 0; sleep 0.1; "
              "done; exit 1") == 0;
}

// The updater's settings: the server at host:port over plain HTTP.
void UseServer(const TestFolders& folders, const std::string& port) {
    std::filesystem::create_directories(folders.config + "/MirevoQRNB");
    WriteFile(folders.config + "/MirevoQRNB/Software_MirevoQRNB_Updater_reserved.ini",
              "[Software\\\\MirevoQRNB\\\\Updater\\\\reserved\\\\]\nUPDATE_SERVER_URL=127.0.0.1:" + port +
                  "\nSSL=0\n");
}

// The reference server on the content folder, with these fault options; the updater's settings
// name it. False when it did not come up.
bool StartServer(Child& server, const TestFolders& folders, const std::vector<std::string>& faults) {
    std::vector<std::string> argv = {kTools + "/update-server", "--content", folders.root + "/content",
                                     "--port-file", folders.root + "/port"};
    argv.insert(argv.end(), faults.begin(), faults.end());
    Start(server, argv, folders.root + "/server.log");
    for (int i = 0; i < 100 && ReadFile(folders.root + "/port").empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string port = ReadFile(folders.root + "/port");
    if (port.empty())
        return false;
    UseServer(folders, port.substr(0, port.find_first_not_of("0123456789")));
    return true;
}

TEST(Program, SingleInstanceWindowAndExitThroughTheQuestion) {
    if (Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    TestFolders folders;
    Child xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, folders, 0));

    // The reference server with the sample catalogue, and a blank card on E: (no records: the
    // start screen stays and asks nothing about a missing medium).
    ASSERT_EQ(Sh(kTools + "/make-demo-content " + folders.root + "/content >/dev/null"), 0);
    Child server;
    ASSERT_TRUE(StartServer(server, folders, {}));
    std::filesystem::create_directories(folders.root + "/card");
    WriteFile(folders.root + "/volumes", "E: " + folders.root + "/card removable NAVI 1G\n");
    setenv("MIREVO_VOLUMES", (folders.root + "/volumes").c_str(), 1);

    const std::string folder = CopyProgramFolder(folders);
    const std::string program = folder + "/MirevoQRNB";
    const std::string log = folder + "/__DEBUG__.txt";
    const std::string err = folders.root + "/first.err";
    Child first;
    Start(first, {program}, err);
    ASSERT_TRUE(WaitForText(log, "VERSION IS : 23052401", 15000)) << ReadFile(err);
    // The catalogue arrives; the wait popup over the start screen closes on the next tick.
    ASSERT_TRUE(WaitForText(log, "NAVI_SVAPI_MODEL_LIST() END", 15000)) << ReadFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_EQ(Sh("xdotool search --sync --name 'Mirevo QRNB' >/dev/null"), 0);
    // Centred on the 1280 × 800 screen.
    EXPECT_EQ(Sh("xdotool search --name 'Mirevo QRNB' getwindowgeometry | grep -q 'Position: 190,100'"), 0);
    EXPECT_EQ(Sh("xdotool search --name 'Mirevo QRNB' getwindowgeometry | grep -q 'Geometry: 900x600'"), 0);

    Child second;
    Start(second, {program}, folders.root + "/second.err");
    EXPECT_EQ(second.Wait(15000), 0);
    EXPECT_EQ(first.Wait(100), -1) << "the first instance must keep running";

    // The title bar's close button asks the exit question in our own box; "아니오" keeps the
    // program running, "예" ends it with 0.
    ClickAt(873, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ClickAt(570, 405);
    EXPECT_EQ(first.Wait(700), -1) << "declining keeps the program running";
    ClickAt(873, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ClickAt(330, 405);
    EXPECT_EQ(first.Wait(15000), 0) << ReadFile(err);
}

// A server that accepts and never answers: the window is there at once all the same, the wait
// popup over the start screen counts the seconds, and its close mark asks to end the program and
// ends it, without waiting for the server.
TEST(Program, AStalledServerLeavesTheWindowAndItsCloseMarkEndsTheProgram) {
    if (Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    TestFolders folders;
    Child xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, folders, 1));
    testsupport::RawHttpListener stalled("", testsupport::RawHttpListener::Behaviour::kSilent);
    UseServer(folders, std::to_string(stalled.Port()));
    std::filesystem::create_directories(folders.root + "/card");
    WriteFile(folders.root + "/volumes", "E: " + folders.root + "/card removable NAVI 1G\n");
    setenv("MIREVO_VOLUMES", (folders.root + "/volumes").c_str(), 1);

    const std::string folder = CopyProgramFolder(folders);
    const std::string program = folder + "/MirevoQRNB";
    const std::string log = folder + "/__DEBUG__.txt";
    const std::string err = folders.root + "/stalled.err";
    Child updater;
    Start(updater, {program}, err);
    ASSERT_EQ(Sh("xdotool search --sync --name 'Mirevo QRNB' >/dev/null"), 0);
    ASSERT_TRUE(WaitForText(log, "PrivateBuild", 15000)) << ReadFile(err); // the start screen is up
    // The version check reaches the server and waits on it meanwhile.
    for (int i = 0; i < 200 && stalled.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stalled.Requests().empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(updater.Wait(100), -1);

    // The popup's close mark sits at the top-right corner of the wait picture (440 × 150,
    // centred): then "예" in the exit question.
    ClickAt(900 / 2 + 440 / 2 - 8 - 13, 600 / 2 - 150 / 2 + 8 + 13);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ClickAt(330, 405);
    EXPECT_EQ(updater.Wait(15000), 0) << ReadFile(err);
    EXPECT_NE(ReadFile(log).find("UI TICK GAP : longest "), std::string::npos);
}

// Connections cut in the middle of files: the download resumes by itself where the data ends, and
// the update goes on to the medium without a click.
TEST(Program, ACutConnectionRecoversWithoutAClick) {
    if (Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    TestFolders folders;
    Child xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, folders, 2));
    ASSERT_EQ(Sh(kTools + "/make-demo-content " + folders.root + "/content --size 4 --files 24 >/dev/null"),
              0);
    Child server;
    ASSERT_TRUE(
        StartServer(server, folders, {"--cut-after", "30000", "--fault-path", "poi", "--fault-times", "2"}));
    // A card of the catalogue's vehicle: the start screen goes on to the update screen by itself.
    std::filesystem::create_directories(folders.root + "/card/swversion");
    WriteFile(folders.root + "/card/swversion/swversion.info", "ALDER.STD_H.2020.1.0.AL-24");
    WriteFile(folders.root + "/volumes", "E: " + folders.root + "/card removable NAVI 1G\n");
    setenv("MIREVO_VOLUMES", (folders.root + "/volumes").c_str(), 1);

    const std::string folder = CopyProgramFolder(folders);
    const std::string program = folder + "/MirevoQRNB";
    const std::string log = folder + "/__DEBUG__.txt";
    const std::string err = folders.root + "/cut.err";
    Child updater;
    Start(updater, {program}, err);
    ASSERT_TRUE(WaitForText(log, "NAVI_SVAPI_VERSION_NEW() END", 30000)) << ReadFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the wait popup closes
    ClickAt(722 + 10, 348 + 10); // no format: the old update is cleared instead, without a question
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ClickAt(615, 450); // the main button
    ASSERT_TRUE(WaitForText(log, "retry 1 of 3: the download resumes", 30000)) << ReadFile(err);
    EXPECT_TRUE(WaitForText(log, "onDownloadEnd()", 60000)) << ReadFile(log);
    EXPECT_TRUE(WaitForText(log, "onCopyStart()", 30000)) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("the user resumes"), std::string::npos); // never gave up
    EXPECT_EQ(updater.Wait(100), -1);
}

} // namespace
