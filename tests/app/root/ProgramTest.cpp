// The updater as a process in a real window under Xvfb, driven with xdotool and synchronised on
// the debug log: single instance, the skinned window on the reference server's catalogue, the exit
// through our own question box (the window gone before the server's calls), a server that never
// answers, and connections cut mid-download.
#include "tests/app/root/ProgramDriver.h"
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

using namespace programdriver;

TEST(Program, SingleInstanceWindowAndExitThroughTheQuestion) {
    if (Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    TestFolders folders;
    Child xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, folders, 0));

    Child server;
    const std::string folder = StageDemoRun(server, folders, {});
    ASSERT_FALSE(folder.empty());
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

// A server slow to take the exit's calls: after "예" the window is gone at once, and the session's
// end still reaches the server behind it before the program ends.
TEST(Program, TheWindowClosesAtOnceWhileTheServerTakesTheExitsCalls) {
    if (Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    TestFolders folders;
    Child xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, folders, 2));
    Child server;
    const std::string journal = folders.root + "/journal";
    const std::string folder = StageDemoRun(server, folders, {"--slow-exit", "5000", "--journal", journal});
    ASSERT_FALSE(folder.empty());
    const std::string log = folder + "/__DEBUG__.txt";
    const std::string err = folders.root + "/slow-exit.err";
    Child updater;
    Start(updater, {folder + "/MirevoQRNB"}, err);
    ASSERT_TRUE(WaitForText(log, "NAVI_SVAPI_MODEL_LIST() END", 15000)) << ReadFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ClickAt(873, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ClickAt(330, 405);
    bool gone = false;
    for (int i = 0; i < 60 && !gone; ++i) { // the server holds the call for five seconds
        gone = Sh("xdotool search --name 'Mirevo QRNB' >/dev/null 2>&1") != 0;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(gone) << "the window stays while the server is called";
    EXPECT_EQ(ReadFile(journal).find("session_delete"), std::string::npos) << "the call had ended already";
    EXPECT_EQ(updater.Wait(30000), 0) << ReadFile(err);
    EXPECT_NE(ReadFile(journal).find("session_delete"), std::string::npos) << "the session's end was lost";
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
