// The programs without a window load no window library: mirevo-cli runs on a server or over ssh
// where no display libraries are installed, and the tray program draws through the desktop's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The shared libraries the program names (its ELF NEEDED entries), one per line.
std::string NeededLibraries(const std::string& program) {
    std::string out;
    if (FILE* pipe = popen(("readelf -d '" + program + "' 2>&1").c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            const std::string text = line;
            if (text.find("(NEEDED)") != std::string::npos)
                out += text;
        }
        pclose(pipe);
    }
    return out;
}

TEST(LinkedLibraries, ProgramsWithoutAWindowLinkNoWindowLibrary) {
    for (const std::string& program : {std::string(MIREVO_TOOLS_DIR) + "/mirevo-cli",
                                       std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB_TrayApp"}) {
        SCOPED_TRACE(program);
        const std::string needed = NeededLibraries(program);
        ASSERT_NE(needed.find("libc.so"), std::string::npos) << "no dynamic section read: " << needed;
        for (const char* window : {"libSDL2", "libX11", "libwayland"})
            EXPECT_EQ(needed.find(window), std::string::npos) << window << " in\n" << needed;
    }
    EXPECT_NE(NeededLibraries(std::string(MIREVO_PROGRAM_DIR) + "/MirevoQRNB").find("libSDL2"),
              std::string::npos)
        << "the window program is the one that links SDL";
}

} // namespace
