// mirevo-cli as an ordinary desktop user on a real block device: a loop device the kernel reports
// removable, formatted through (a stand-in for) udisks2, which mounts the new file system at a new
// place. Skipped, saying why, where a loop device cannot be staged.
#include "tests/support/StagedCard.h"
#include "platform/Volumes.h"
#include "tests/service/TestServer.h"
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <iostream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::StagedCard;

// The test process stages the card and runs the server, while mirevo-cli runs as
// StagedCard::kUser, so the folders it writes to have to be handed over to that user.
class StagedCardCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // The ordinary user must be able to enter this folder, because its home lies below it.
        fs::permissions(m_tmp.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
        // An empty answer means the card is staged; otherwise the text is the reason to skip, and
        // the test body does not run.
        const std::string why = m_card.Stage(m_tmp.Path() / "stage", 64, "NAVI");
        if (!why.empty())
            GTEST_SKIP() << why;
        if (!m_card.Note().empty())
            std::cout << "[ staged   ] " << m_card.Note() << "\n";
        // "home" stands first so that it is handed over itself; creating only its children would
        // make it too, but leave its owner unchanged.
        for (const char* folder : {"home", "home/.config", "home/run", "home/lock", "home/Download"}) {
            fs::create_directories(m_tmp.Path() / folder);
            ASSERT_EQ(chown((m_tmp.Path() / folder).c_str(), StagedCard::kUser, StagedCard::kUser), 0);
        }
        fs::permissions(m_tmp.Path() / "home/run", fs::perms::owner_all);
        testsupport::MakeContent(m_tmp.Path() / "content");
        // The download writes the vehicle's own records over a listed swversion.info.
        fs::remove_all(m_tmp.Path() / "content/updates/7/firmware/swversion");
        updateserver::ServerOptions options;
        // The test reads this journal back to find the report that the program sent.
        options.journal = (m_tmp.Path() / "journal.jsonl").string();
        ASSERT_TRUE(m_server.Start(m_tmp.Path() / "content", options));
    }

    // mirevo-cli run as the ordinary user; its exit code.
    int Cli(const std::vector<std::string>& words) {
        const fs::path home = m_tmp.Path() / "home";
        std::vector<std::string> argv = {std::string(MIREVO_TOOLS_DIR) + "/mirevo-cli",
                                         "--server",
                                         m_server.Host(),
                                         "--http",
                                         "--download-dir",
                                         (home / "Download").string()};
        argv.insert(argv.end(), words.begin(), words.end());
        const std::vector<std::string> env = {
            "HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_RUNTIME_DIR=" + (home / "run").string(), "MIREVO_LOCK_DIR=" + (home / "lock").string()};
        testsupport::ChildProcesses children;
        const pid_t pid = children.Start(m_card.AsUser(argv, env), (m_tmp.Path() / "cli.log").string());
        // -1 means that the program could not be started, so a failed start cannot pass for exit
        // code 0.
        return pid > 0 ? children.WaitForExit(pid) : -1;
    }

    // The card's drive letter as every program on this machine names it ("D:").
    std::string Letter() const {
        // Matching by device rather than by mount point keeps this right after a format, when the
        // mount point changes. The result is empty when no listed volume has the device.
        for (const platform::VolumeInfo& v : platform::ListVolumes()) {
            if (v.device == m_card.Device())
                return std::string(1, v.letter) + ":";
        }
        return {};
    }

    // Members are destroyed in reverse order, so the folder must stay first: the server and the
    // card that use it go before it.
    testsupport::TempFolder m_tmp{"mirevo-staged"};
    StagedCard m_card;
    testsupport::RunningServer m_server;
};

TEST_F(StagedCardCli, FormatThroughTheDiskServiceFollowsTheCardToItsNewPlace) {
    const std::string before = m_card.MountPoint();
    ASSERT_EQ(before, "/media/user/NAVI");
    const std::string letter = Letter();
    ASSERT_FALSE(letter.empty());
    // A marker from before the format; its absence later shows that the old file system is gone.
    testsupport::WriteFile(fs::path(before) / "NAVI/old.dat", "old map");
    ASSERT_EQ(chown((fs::path(before) / "NAVI").c_str(), StagedCard::kUser, StagedCard::kUser), 0);

    ASSERT_EQ(Cli({"download", "ALDER", "AL-24"}), 0) << ReadFile(m_tmp.Path() / "cli.log");
    ASSERT_EQ(Cli({"install", "ALDER", "AL-24", "--to", letter, "--format"}), 0)
        << ReadFile(m_tmp.Path() / "cli.log");

    // Asked afresh, because the format moves the card away from the place held in before.
    const fs::path now = m_card.MountPoint();
    EXPECT_NE(now, before) << "udisks2 mounts a new file system under its UUID";
    EXPECT_EQ(Letter(), letter) << "the card stays the drive it was";
    EXPECT_FALSE(fs::exists(now / "NAVI/old.dat"));
    EXPECT_EQ(ReadFile(now / "APP/app.bin"), std::string(70000, 'a'));
    EXPECT_EQ(ReadFile(now / "swversion/swversion.info"), "AL.24.1.0.0.7");
    const std::vector<std::string> asked = m_card.Requests();
    // Exactly three requests in this order: unmount, the format call, mount. Tabs join the words,
    // so 9 + 1 + 7 characters make the first prefix of 17.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].substr(0, 17), "udisksctl\tunmount");
    EXPECT_EQ(asked[1].substr(0, 10), "gdbus\tcall");
    EXPECT_EQ(asked[2].substr(0, 15), "udisksctl\tmount");
    // -1 remains if no report arrives; with several, the last one counts.
    int reported = -1;
    for (const Json::Value& e : m_server.Journal()) {
        if (e["event"] == "report")
            reported = e["body"]["result"].asInt();
    }
    EXPECT_EQ(reported, 1);
}

} // namespace
