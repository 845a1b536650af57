#pragma once
// Shared fixtures of the service and catalogue tests: temporary folders (tests/support), an isolated
// environment, a small content folder, a test CA made with openssl, and update-server running in-process on
// an ephemeral port of 127.0.0.1.
#include "tests/support/TempFolder.h"
#include "tools/update-server/UpdateServer.h"

#include <json/json.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A valid 2 × 2 PNG.
extern const std::vector<uint8_t> kTinyPng;

// Points XDG folders and the program folder (logs) at temp folders and resets the settings and the
// service endpoint.
void IsolateEnvironment(const std::filesystem::path& temp);

// Two models: "ALDER" "알더" with submodels "AL-24" (update 7, picture) and "AL 25" (update 8),
// and "BIRCH" with "BR-1" (no latest update). Update 7 holds a map and a firmware tree.
void MakeContent(const std::filesystem::path& root);

struct TestCa {
    std::filesystem::path caCert, serverCert, serverKey;
};
// A CA and a server certificate for 127.0.0.1 and localhost; false when openssl failed.
bool MakeTestCa(const std::filesystem::path& dir, TestCa& ca);

class RunningServer {
  public:
    // Starts update-server on content with the options given (content, bind, port filled here).
    bool Start(const std::filesystem::path& content, updateserver::ServerOptions options = {});
    int Port() const { return m_server ? m_server->Port() : 0; }
    std::string Host() const { return "127.0.0.1:" + std::to_string(Port()); }
    std::vector<Json::Value> Journal() const; // empty unless options.journal was set
    // Stops the server and starts it again on the same port and content: every session is lost,
    // the journal goes on.
    bool Restart();

  private:
    std::unique_ptr<updateserver::UpdateServer> m_server;
    updateserver::ServerOptions m_options;
    std::string m_journal;
};

// The settings and the service endpoint for talking to host over http or https.
void UseServer(const std::string& host, bool https, const std::string& caFile = "");
// The service endpoint made from the settings, as the composition root makes it.
void UseSettingsEndpoint();

} // namespace testsupport
