#pragma once
// Shared by the package and nginx tests: short commands with their output, the long-running
// programs (ChildProcesses), free loopback ports and the demo content's facts.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <json/json.h>
#include <zlib.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace deploytest {

namespace fs = std::filesystem;
using testsupport::ChildProcesses;
using testsupport::TempFolder;

const std::string kProgramDir = MIREVO_PROGRAM_DIR;
const std::string kToolsDir = MIREVO_TOOLS_DIR;

struct Output {
    int code = -1;
    std::string text; // standard output (and standard error when the command sends it there)
};

// Runs a shell command line and collects its standard output.
inline Output Shell(const std::string& command) {
    Output result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.text.append(buffer, n);
    const int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline uint32_t FileCrc(const fs::path& path) {
    const std::string bytes = ReadFile(path);
    return static_cast<uint32_t>(crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                       static_cast<uInt>(bytes.size())));
}

// A loopback port that was free a moment ago.
inline int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Starts an update-server (`program`) on the content folder with extra options; its port, or -1.
inline int StartServer(ChildProcesses& children, const std::string& program, const fs::path& content,
                       const fs::path& work, const std::string& name, std::vector<std::string> options = {}) {
    const fs::path portFile = work / (name + ".port");
    std::vector<std::string> argv = {program,
                                     "--content",
                                     content.string(),
                                     "--port-file",
                                     portFile.string(),
                                     "--journal",
                                     (work / (name + ".journal")).string()};
    argv.insert(argv.end(), options.begin(), options.end());
    if (children.Start(argv, (work / (name + ".log")).string()) < 0)
        return -1;
    if (!ChildProcesses::WaitUntil([&] { return !ReadFile(portFile).empty(); }))
        return -1;
    return std::atoi(ReadFile(portFile).c_str());
}

// The demo content's latest update of a vehicle: its id, the vehicle folder name (its description)
// and its map and firmware files by their path below that folder.
struct DemoUpdate {
    std::string id;
    std::string folder;
    std::map<std::string, fs::path> files;
};

inline DemoUpdate FindDemoUpdate(const fs::path& content, const std::string& model,
                                 const std::string& submodel) {
    DemoUpdate update;
    Json::Value catalogue;
    std::istringstream(ReadFile(content / "catalogue.json")) >> catalogue;
    for (const Json::Value& m : catalogue["models"])
        for (const Json::Value& s : m["submodels"])
            if (m["model"].asString() == model && s["submodel"].asString() == submodel) {
                update.id = std::to_string(s["latest"]["id"].asInt());
                update.folder = s["description"].asString();
            }
    if (update.id.empty())
        return update;
    for (const char* kind : {"map", "firmware"}) {
        const fs::path tree = content / "updates" / update.id / kind;
        for (const auto& entry : fs::recursive_directory_iterator(tree))
            if (entry.is_regular_file())
                update.files[fs::relative(entry.path(), tree).generic_string()] = entry.path();
    }
    return update;
}

} // namespace deploytest
