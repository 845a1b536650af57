#pragma once
// mirevo-cli run in-process on the media tests' machine, with a settings folder of its own.
#include "cli/CliCommand.h"
#include "tests/media/MediaTestSupport.h"

#include <cstdlib>
#include <sstream>

namespace mediatest {

class CliFixture : public MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        fs::create_directories(Tmp() / "config");
        setenv("XDG_CONFIG_HOME", (Tmp() / "config").c_str(), 1);
    }
    // Standard output and error of the run are in m_out and m_err.
    int Run(const std::vector<std::string>& argv) {
        m_out.str("");
        m_err.str("");
        return cli::RunCli(argv, m_out, m_err);
    }
    std::ostringstream m_out, m_err;
};

} // namespace mediatest
