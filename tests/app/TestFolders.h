#pragma once
// A fresh temporary folder per test, with the XDG folders and the toolkit's program folder in it.
#include <string>

struct TestFolders {
    TestFolders();
    ~TestFolders();
    std::string root;    // host path
    std::string program; // root + "/program"
    std::string config;  // root + "/config"
};

std::string ReadAll(const std::string& hostPath);
void WriteAll(const std::string& hostPath, const std::string& text);
