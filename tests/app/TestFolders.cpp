#include "TestFolders.h"

#include "base/AppPaths.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TestFolders::TestFolders() {
    char pattern[] = "/tmp/mirevo-app-XXXXXX";
    root = mkdtemp(pattern);
    program = root + "/program";
    config = root + "/config";
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(root + "/runtime");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    // The program keeps its folders in program form ("C:\\tmp\\…"), as the shell sets them.
    UI_SetAppFolder(platform::ToProgramPath(program));
    UI_SetSaveFolder(platform::ToProgramPath(program + "/Save"));
}

TestFolders::~TestFolders() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::string ReadAll(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& hostPath, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    std::ofstream(hostPath, std::ios::binary) << text;
}
