// mirevo-cli eject, in-process, on declared volumes: what the user reads and the exit codes.
#include "CliFixture.h"
#include "tests/support/ChildProcess.h"

using namespace mediatest;

namespace {

// Runs eject against a declared removable card at E: and a fixed volume at H:, checking exit codes
// and the text printed. One test goes through the refusals while a child process keeps a file on
// the card open; the other ejects the card and then asks for it again.
class CliEjectTest : public CliFixture {
  protected:
    void SetUp() override {
        CliFixture::SetUp();
        m_card = DeclareCard('E', "card");
        fs::create_directories(Tmp() / "fixed");
        // The declarations so far are read back and passed on with the new line, so E: stays
        // declared beside H:.
        Declare(ReadFile(m_declared) + "H: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    }
    fs::path m_card;
};

TEST_F(CliEjectTest, EachOutcomeHasItsExitCodeKoreanMessageAndEnglishCode) {
    testsupport::ChildProcesses children;
    // Must outlive the loop below: the busy case expects this process's name and PID in the
    // message.
    const pid_t holder = children.Start({"/bin/sleep", "600"}, (m_card / "open.log").string());
    struct Case {
        std::vector<std::string> argv;
        int exit;
        std::string err; // parts of standard error, in order
    };
    const Case cases[] = {
        {.argv = {"eject"}, .exit = 2, .err = "usage: mirevo-cli [options] eject DRIVE"},
        {.argv = {"eject", "E:", "F:"}, .exit = 2, .err = "usage:"},
        {.argv = {"eject", "E:"},
         .exit = 1,
         .err =
             "mirevo-cli: E: 이동식 저장매체의 파일이 사용 중이어서 제거할 수 없습니다. 사용 중인 프로그램: "
             "sleep (PID " +
             std::to_string(holder) + ") 이 프로그램을 닫은 후 다시 시도해 주세요. (busy: "},
        {.argv = {"eject", "H:\\"},
         .exit = 1,
         .err = "선택된 드라이브는 이동식 저장매체가 아니어서 제거할 수 없습니다. (not-removable: "},
        {.argv = {"eject", "Q:"},
         .exit = 1,
         .err = "Q: 선택된 드라이브를 찾을 수 없습니다. 이동식 저장매체가 연결되어 있는지 확인해 주세요. "
                "(not-found"},
        {.argv = {"eject", (Tmp() / "program").string()}, .exit = 1, .err = "(not-found: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        EXPECT_EQ(Run(c.argv), c.exit);
        EXPECT_NE(m_err.str().find(c.err), std::string::npos) << m_err.str();
        // The first newline must be the last character. Empty output would pass here too, as both
        // sides become npos, so the check above rules out silence.
        EXPECT_EQ(m_err.str().find('\n'), m_err.str().size() - 1) << "one line: " << m_err.str();
    }
}

TEST_F(CliEjectTest, AnEjectedCardIsGoneForTheNextCommand) {
    // Without a firmware record, media exits 1 even with the card present, so its failure below
    // would prove nothing.
    WriteFile(m_card / "swversion/swversion.info", "ALDER.STD_H.2024.1.0.AL-24");
    ASSERT_EQ(Run({"--json", "eject", m_card.string()}), 0) << m_err.str();
    EXPECT_EQ(m_out.str(),
              "{\"detail\":\"ejected the declared volume " + m_card.string() +
                  "\",\"drive\":\"E:\",\"holders\":\"\",\"message\":\"이동식 저장매체를 안전하게 제거할 수 "
                  "있습니다.\",\"powered_off\":true,\"result\":\"done\"}\n");
    EXPECT_EQ(Run({"media", "E:"}), 1);
    // Run empties m_err first, so the text checked next comes from this eject, not from media.
    EXPECT_EQ(Run({"eject", "E:"}), 1);
    EXPECT_NE(m_err.str().find("(not-found"), std::string::npos) << m_err.str();
}

} // namespace
