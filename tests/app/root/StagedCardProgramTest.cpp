// The updater's window as an ordinary desktop user with a real card: a loop device the kernel
// reports removable, formatted through (a stand-in for) udisks2, which mounts the new file system at
// a new place. The recommended format is accepted; the card must get every file, its records and
// the server a report of success. Skipped, saying why, where a loop device cannot be staged.
#include "tests/app/root/ProgramDriver.h"
#include "tests/support/StagedCard.h"

#include <gtest/gtest.h>

#include <iostream>

namespace {

namespace fs = std::filesystem;
using namespace programdriver;
using testsupport::StagedCard;

// A screenshot of the display, kept in $MIREVO_KEEP_SCREENSHOTS when that is set (to look at).
void Shot(const std::string& name) {
    const char* keep = getenv("MIREVO_KEEP_SCREENSHOTS");
    if (keep)
        Sh("import -display " + std::string(getenv("DISPLAY")) + " -window root " + keep + "/" + name +
           ".png 2>/dev/null");
}

TEST(StagedCardProgram, TheRecommendedFormatThroughTheDiskServiceGetsTheWholeUpdate) {
    if (Sh("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "no Xvfb";
    TestFolders folders;
    fs::permissions(folders.root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    StagedCard card; // before any thread: the staging makes the test's own mount namespace
    const std::string why = card.Stage(fs::path(folders.root) / "stage", 64, "NAVI");
    if (!why.empty())
        GTEST_SKIP() << why;
    if (!card.Note().empty())
        std::cout << "[ staged   ] " << card.Note() << "\n";
    // A card of the catalogue's vehicle: the start screen goes on to the update screen by itself.
    const fs::path before = card.MountPoint();
    WriteFile(before / "swversion/swversion.info", "ALDER.STD_H.2020.1.0.AL-24");
    WriteFile(before / "NAVI/old.dat", "old map");

    Child xvfb;
    ASSERT_TRUE(StartDisplay(xvfb, folders, 3));
    ASSERT_EQ(Sh(kTools + "/make-demo-content " + folders.root + "/content --size 1 --files 6 >/dev/null"),
              0);
    Child server;
    ASSERT_TRUE(StartServer(server, folders, {"--journal", folders.root + "/journal.jsonl"}));
    const std::string folder = CopyProgramFolder(folders);
    for (const char* owned : {"program", "config", "runtime", "lock"})
        fs::create_directories(fs::path(folders.root) / owned);
    const std::string user = std::to_string(StagedCard::kUser);
    ASSERT_EQ(Sh("chown -R " + user + ":" + user + " " + folders.root + "/program " + folders.root +
                 "/config " + folders.root + "/runtime " + folders.root + "/lock " + before.string()),
              0);
    fs::permissions(fs::path(folders.root) / "runtime", fs::perms::owner_all);

    const std::string log = folder + "/__DEBUG__.txt";
    const std::string err = folders.root + "/staged.err";
    Child updater;
    Start(updater,
          card.AsUser({folder + "/MirevoQRNB"},
                      {"DISPLAY=" + std::string(getenv("DISPLAY")), "HOME=" + folders.root + "/runtime",
                       "XDG_CONFIG_HOME=" + folders.config, "XDG_RUNTIME_DIR=" + folders.root + "/runtime",
                       "MIREVO_LOCK_DIR=" + folders.root + "/lock"}),
          err);
    ASSERT_TRUE(WaitForText(log, "NAVI_SVAPI_VERSION_NEW() END", 30000)) << ReadFile(err) << ReadFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the wait popup closes
    Shot("update-screen");
    ClickAt(615, 450); // the main button; the format stays chosen, as recommended
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Shot("format-question"); // asked for this card before anything is downloaded
    ClickAt(330, 405);       // "예"
    ASSERT_TRUE(WaitForText(log, "onFormatStart()", 60000)) << ReadFile(log);
    ASSERT_TRUE(WaitForText(log, "onCopyFinish()", 60000)) << ReadFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Shot("copied");

    const fs::path now = card.MountPoint();
    EXPECT_NE(now, before) << "udisks2 mounts the new file system under its UUID";
    EXPECT_FALSE(fs::exists(now / "NAVI/old.dat"));
    EXPECT_NE(ReadFile(now / "swversion/swversion.info").find("ALDER"), std::string::npos);
    EXPECT_NE(ReadFile(log).find("업데이트 완료."), std::string::npos) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("복사실패"), std::string::npos) << ReadFile(log);
    ASSERT_EQ(card.Requests().size(), 3u);

    // Out through the copy's box and the title bar's close: the server is told the update succeeded.
    ClickAt(450, 405);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ClickAt(873, 18);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ClickAt(330, 405);
    EXPECT_EQ(updater.Wait(20000), 0) << ReadFile(err);
    const std::string journal = ReadFile(folders.root + "/journal.jsonl");
    EXPECT_NE(journal.find("\"result\":1"), std::string::npos) << journal;
}

} // namespace
