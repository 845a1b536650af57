// mirevo-cli's medium commands run in-process: "media" on a declared card, and the argument rules
// of "install" (which need no server to be refused).
#include "CliFixture.h"

#include "platform/Text.h"

#include <json/json.h>
#include <sys/stat.h>

using namespace mediatest;

namespace {

class CliMediaTest : public CliFixture {
  protected:
    void SetUp() override {
        CliFixture::SetUp();
        m_card = DeclareCard('E', "card");
    }
    fs::path m_card;
};

TEST_F(CliMediaTest, MediaPrintsTheRecordsOfADriveOrItsFolder) {
    WriteFile(m_card / "swversion/swversion.info", "JQNT.1.2.3.4.STD_H");
    WriteFile(m_card / "swversion/sdversion.info", "JQNT.1.2.3.4.STD_H");
    WriteFile(m_card / "NAVI/ZQ/DATA/KOR/map_version.set", "\xEF\xBB\xBF{\"map_data_version\":\"26.12.01\"}");
    const std::string expected =
        R"({"firmware_version":"JQNT.1.2.3.4.STD_H","map_version":"26.12.01","model":"JQ","sd_version":"JQNT.1.2.3.4.STD_H","submodel":"STD_M"})"
        "\n";
    ASSERT_EQ(Run({"media", "E:\\", "--json"}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(), expected);
    ASSERT_EQ(Run({"--json", "media", m_card.string()}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(), expected);
    ASSERT_EQ(Run({"media", "E:"}), 0);
    EXPECT_NE(m_out.str().find("submodel:         STD_M"), std::string::npos) << m_out.str();
}

// Records may hold any bytes: the JSON line stays valid UTF-8 (U+FFFD for what is not).
TEST_F(CliMediaTest, MediaJsonIsValidUtf8WhateverTheRecordsHold) {
    WriteFile(m_card / "swversion/swversion.info", "ALDER\xFF.1.2.3.4.AL-24");
    ASSERT_EQ(Run({"media", "E:\\", "--json"}), 0) << m_err.str();
    EXPECT_TRUE(platform::IsValidUtf8(m_out.str())) << m_out.str();
    Json::Value parsed;
    ASSERT_TRUE(Json::Reader().parse(m_out.str(), parsed)) << m_out.str();
    EXPECT_EQ(parsed["model"].asString(), "ALDER\xEF\xBF\xBD");
}

TEST_F(CliMediaTest, AMediumWithoutRecordsIsAnUnfinishedUpdate) {
    EXPECT_EQ(Run({"media", "E:\\"}), 1);
    EXPECT_NE(m_err.str().find("no firmware record"), std::string::npos);
    EXPECT_EQ(Run({"media", (Tmp() / "missing").string()}), 1);
    EXPECT_EQ(Run({"media"}), 2);
}

TEST_F(CliMediaTest, InstallArgumentsAreCheckedBeforeAnythingIsTouched) {
    WriteFile(m_card / "keep.dat", "x");
    EXPECT_EQ(Run({"install", "ALDER", "AL-24"}), 2);
    EXPECT_EQ(Run({"install", "ALDER", "AL-24", "--to", "E:\\", "--format", "--clear"}), 2);
    EXPECT_EQ(
        Run({"--server", "127.0.0.1:1", "install", "ALDER", "AL-24", "--to", (Tmp() / "program").string()}),
        1);
    EXPECT_NE(m_err.str().find("not a drive root"), std::string::npos) << m_err.str();
    EXPECT_EQ(ReadFile(m_card / "keep.dat"), "x");
}

// "crc" reads regular files only: a FIFO (no writer) or an endless device is refused at once.
TEST_F(CliMediaTest, CrcRefusesWhatIsNoFile) {
    WriteFile(Tmp() / "a.bin", "123456789");
    ASSERT_EQ(mkfifo((Tmp() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(Run({"crc", (Tmp() / "a.bin").string(), (Tmp() / "fifo").string(), "/dev/zero"}), 1);
    EXPECT_EQ(m_out.str(), "3421780262 CBF43926 " + (Tmp() / "a.bin").string() + "\n");
    EXPECT_NE(m_err.str().find("cannot read " + (Tmp() / "fifo").string()), std::string::npos) << m_err.str();
    EXPECT_NE(m_err.str().find("cannot read /dev/zero"), std::string::npos) << m_err.str();
}

// "download --parallel N" takes 1 to 16 files at once; anything else is a usage error, found
// before the server is asked anything (127.0.0.1:1 answers nothing).
TEST_F(CliMediaTest, DownloadParallelArgument) {
    const struct {
        std::vector<std::string> words;
        int exit;
    } cases[] = {
        {.words = {"download", "--parallel", "0", "ALDER", "AL-24"}, .exit = 2},
        {.words = {"download", "--parallel", "17", "ALDER", "AL-24"}, .exit = 2},
        {.words = {"download", "--parallel", "x", "ALDER", "AL-24"}, .exit = 2},
        {.words = {"download", "ALDER", "AL-24", "--parallel"}, .exit = 2},
        {.words = {"download", "--parallel", "4", "ALDER"}, .exit = 2},
        {.words = {"download", "--parallel", "4", "ALDER", "AL-24"}, .exit = 1},
        {.words = {"download", "ALDER", "AL-24", "--parallel", "16"}, .exit = 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {"--server", "127.0.0.1:1", "--http"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(Run(argv), c.exit) << m_err.str();
    }
}

} // namespace
