#pragma once
// A fresh temporary folder per test, with the XDG folders and the toolkit's program folder in it.
#include "tests/support/TempFolder.h"

#include <string>

struct TestFolders {
    TestFolders();
    testsupport::TempFolder folder{"mirevo-app"};
    std::string root = folder.Str(); // host path
    std::string program;             // root + "/program"
    std::string config;              // root + "/config"
};

using testsupport::ReadFile;
using testsupport::WriteFile;
