#include "TestFolders.h"

#include "base/AppPaths.h"
#include "platform/Paths.h"

#include <cstdlib>
#include <filesystem>

TestFolders::TestFolders() : program(root + "/program"), config(root + "/config") {
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(root + "/runtime");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    // The program keeps its folders in program form ("C:\\tmp\\…"), as the shell sets them.
    UI_SetAppFolder(platform::ToProgramPath(program));
    UI_SetSaveFolder(platform::ToProgramPath(program + "/Save"));
}
