/*
 * Gives the service tests a closed world: private folders, known settings, sample content, and a
 * real update server on the loopback address. A test first isolates the environment, then writes
 * content, starts a RunningServer on it and calls UseServer with its host, since the port is known
 * after the start. Settings, service endpoint and access token are shared by the whole process, so
 * each test has to set them afresh. Failures come back as false, without the error text.
 */
#include "tests/service/TestServer.h"

#include "app/AppState.h"
#include "app/Settings.h"
#include "base/AppPaths.h"
#include "base/DebugLog.h"
#include "platform/Process.h"
#include "service/ServiceEndpoint.h"
#include "service/SessionToken.h"
#include "workflow/EndpointFromSettings.h"

#include <cstdlib>
#include <sstream>

namespace testsupport {
namespace fs = std::filesystem;

// A const at namespace scope is local to its source file by default. The extern declaration in the
// header, included above, is what lets the tests link to it.
const std::vector<uint8_t> kTinyPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
    0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x10, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38,
    0x21, 0xa7, 0x01, 0x44, 0x0c, 0x10, 0x0a, 0x00, 0x20, 0x16, 0x04, 0x39, 0x61, 0xe6, 0xc2,
    0xea, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// The order matters at the end: the endpoint is built from the settings, so they must be reset
// first or it would keep values of an earlier test. The token is cleared because it lives outside
// the settings.
void IsolateEnvironment(const fs::path& temp) {
    fs::create_directories(temp / "config");
    fs::create_directories(temp / "runtime");
    fs::create_directories(temp / "program");
    setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (temp / "runtime").c_str(), 1);
    UI_SetAppFolder((temp / "program").string());
    UI_ResetDebugLogForTest();
    app::AppSettings() = app::Settings();
    UseSettingsEndpoint();
    service::SetAccessToken("");
}

void MakeContent(const fs::path& root) {
    // The entries differ on purpose: one id is a number and the other a string, one submodel code
    // contains a space, and two picture names have no file behind them.
    const char* catalogue = R"({"models":[
 {"model":"ALDER","name":"알더","submodels":[
   {"submodel":"AL-24","name":"알더 2024","year":"2024","generation":2,"description":"ALDER_AL24",
    "picture":"al24.png","latest":{"id":7,"firmware":"AL.24.1.0.0.7","map":"24.10","app":"3.1",
    "issue_date":"2026-11-30","notice_url":"","status":"released"}},
   {"submodel":"AL 25","name":"알더 2025","year":"2025","generation":3,"description":"ALDER_AL25",
    "picture":"missing.png","latest":{"id":"8","firmware":"AL.25.1.0.0.8","map":"25.01","app":"3.2"}}]},
 {"model":"BIRCH","name":"버치","submodels":[
   {"submodel":"BR-1","name":"버치 1","year":"2023","generation":1,"description":"BIRCH_BR1","picture":"none.png"}]}]})";
    WriteFile(root / "catalogue.json", catalogue);
    WriteFile(root / "downloader.json",
              R"({"id":3,"major_version":23052402,"download_url":"https://example.invalid/p"})");
    // Built from a byte range because the picture contains zero bytes, at which a C string would
    // end.
    WriteFile(root / "pictures" / "al24.png", std::string(kTinyPng.begin(), kTinyPng.end()));
    WriteFile(root / "updates/7/map/NAVI/ZQ/DATA/KOR/map_version.set", R"({"map_data_version":"24.10"})");
    // The space in the name makes the path one that needs escaping in an address.
    WriteFile(root / "updates/7/map/NAVI/ZQ/DATA/KOR/road one.dat", std::string(5000, 'r'));
    WriteFile(root / "updates/7/firmware/swversion/swversion.info", "ALDER.STD_H.24.1.0.AL-24\r\n");
    WriteFile(root / "updates/7/firmware/APP/app.bin", std::string(70000, 'a'));
}

// Fills in the paths of ca before running openssl, so they are set even when the result is false.
// The CA key, the request and the extension file stay in dir but are not handed out.
bool MakeTestCa(const fs::path& dir, TestCa& ca) {
    fs::create_directories(dir);
    ca.caCert = dir / "ca.pem";
    ca.serverCert = dir / "server.pem";
    ca.serverKey = dir / "server.key";
    fs::path caKey = dir / "ca.key", csr = dir / "server.csr", ext = dir / "ext.cnf";
    // A client compares the address it connects to with these names, so both the IP and localhost
    // have to be listed.
    WriteFile(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
    auto run = [](std::vector<std::string> argv) { return platform::RunAndWait(argv) == 0; };
    // Three steps, each needing the files of the one before, so && stops at the first failure:
    // make a self-signed CA, make the server key and request, sign the request. -nodes leaves the
    // keys without a passphrase, so nothing waits for input. The names go in through -extfile at
    // signing, as the request does not contain them.
    return run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey.string(), "-out",
                ca.caCert.string(), "-days", "2", "-subj", "/CN=Mirevo Test CA"}) &&
           run({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", ca.serverKey.string(), "-out",
                csr.string(), "-subj", "/CN=127.0.0.1"}) &&
           run({"openssl", "x509", "-req", "-in", csr.string(), "-CA", ca.caCert.string(), "-CAkey",
                caKey.string(), "-CAcreateserial", "-out", ca.serverCert.string(), "-days", "2", "-extfile",
                ext.string()});
}

bool RunningServer::Start(const fs::path& content, updateserver::ServerOptions options) {
    options.content = content.string();
    options.bind = "127.0.0.1";
    // Port 0 lets the system choose a free port, so test runs do not collide. The chosen one is
    // read through Port().
    options.port = 0;
    m_journal = options.journal;
    m_options = options;
    m_server = std::make_unique<updateserver::UpdateServer>();
    std::string error;
    return m_server->Start(options, error);
}

bool RunningServer::Restart() {
    if (!m_server)
        return false;
    updateserver::ServerOptions options = m_options;
    // Read before the server is stopped. The stored options still say 0, which would bring the new
    // server up on another port and leave clients with a dead address.
    options.port = m_server->Port();
    // The old server must give up the port before the new one can bind to it.
    m_server->Stop();
    m_server = std::make_unique<updateserver::UpdateServer>();
    std::string error;
    return m_server->Start(options, error);
}

// Reads the file afresh on each call and parses it line by line, one JSON value per line. A line
// that does not parse is skipped, so a count of entries covers the readable ones.
std::vector<Json::Value> RunningServer::Journal() const {
    std::vector<Json::Value> entries;
    if (m_journal.empty())
        return entries;
    std::istringstream lines(ReadFile(m_journal));
    std::string line;
    Json::CharReaderBuilder builder;
    while (std::getline(lines, line)) {
        Json::Value value;
        std::string errors;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (reader->parse(line.data(), line.data() + line.size(), &value, &errors))
            entries.push_back(value);
    }
    return entries;
}

// Changes the settings in place and leaves the stored access token alone, so a test that switches
// servers has to deal with the old token itself.
void UseServer(const std::string& host, bool https, const std::string& caFile) {
    app::Settings& s = app::AppSettings();
    s.serverUrl = host;
    s.scheme = https ? "https" : "http";
    s.caFile = caFile;
    s.uuid = "1234-5678-90-12";
    s.mode = "test";
    UseSettingsEndpoint();
}

// To be called again after changing the settings, as UseServer does.
void UseSettingsEndpoint() {
    service::SetServiceEndpoint(workflow::MakeServiceEndpoint(app::AppSettings(), app::ProgramVersion()));
}

} // namespace testsupport
