// The reference service behind nginx as deploy/nginx lays it out: two update-server instances on
// one content folder and the real nginx on a loopback port, unprivileged (its own prefix, pid,
// temp and cache folders in a temporary folder). A download through it is cut by the instance and
// resumed by the client, every file arrives with its CRC, the client's session stays on one
// instance, and a second client gets the files from nginx's cache without asking an instance.
#include "DeployTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <regex>

using namespace deploytest;

namespace {

const fs::path kDeployDir = fs::path(MIREVO_SOURCE_DIR) / "deploy/nginx";
const char* const kNginx = "/usr/sbin/nginx";

// The site file with this test's ports, cache folder and snippet folder; `missing` names every
// place that was not found (the file changed shape).
std::string SiteConfig(int front, int first, int second, const fs::path& cache, std::string& missing) {
    std::string text = ReadFile(kDeployDir / "mirevoqrnb.conf");
    const std::pair<std::string, std::string> edits[] = {
        {"server 127.0.0.1:8081;", "server 127.0.0.1:" + std::to_string(first) + ";"},
        {"server 127.0.0.1:8082;", "server 127.0.0.1:" + std::to_string(second) + ";"},
        {"listen 80;", "listen 127.0.0.1:" + std::to_string(front) + ";"},
        {"listen [::]:80;", ""},
        {"/var/lib/nginx/mirevoqrnb", cache.string()},
        {"include snippets/", "include " + kDeployDir.string() + "/"},
    };
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        if (at == std::string::npos)
            missing += "[" + from + "] ";
        else
            text.replace(at, from.size(), to);
    }
    return text;
}

// One process in the foreground that writes nothing outside `work`.
std::string MainConfig(const fs::path& work) {
    const std::string w = work.string();
    return "daemon off;\nmaster_process off;\nworker_processes 1;\npid " + w + "/nginx.pid;\n" +
           "error_log " + w + "/error.log info;\nevents { worker_connections 64; }\nhttp {\n" +
           "  client_body_temp_path " + w + "/temp/body;\n  proxy_temp_path " + w + "/temp/proxy;\n" +
           "  fastcgi_temp_path " + w + "/temp/fastcgi;\n  uwsgi_temp_path " + w + "/temp/uwsgi;\n" +
           "  scgi_temp_path " + w + "/temp/scgi;\n" +
           "  log_format front '$uri|$http_range|$status|$upstream_cache_status';\n" + "  access_log " + w +
           "/access.log front;\n  include " + w + "/site.conf;\n}\n";
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// How many calls of a kind an instance's journal holds.
int Events(const fs::path& journal, const std::string& event) {
    std::istringstream lines(ReadFile(journal));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        Json::Value entry;
        std::istringstream text(line);
        text >> entry;
        if (entry["event"].asString() == event)
            ++count;
    }
    return count;
}

struct AccessLine {
    std::string uri, range, status, cache;
};

std::vector<AccessLine> AccessLog(const fs::path& file) {
    std::vector<AccessLine> lines;
    std::istringstream text(ReadFile(file));
    for (std::string line; std::getline(text, line);) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            f.push_back(part);
        f.resize(4);
        lines.push_back({f[0], f[1], f[2], f[3]});
    }
    return lines;
}

bool IsDownload(const AccessLine& line) {
    return line.uri.find("/files/downloads") != std::string::npos;
}

class NginxFront : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kNginx)) << "nginx is missing: scripts/install-deps.sh installs it";
        m_content = m_work.Path() / "content";
        ASSERT_EQ(
            Shell(kToolsDir + "/make-demo-content " + m_content.string() + " --size 40 --files 40 >/dev/null")
                .code,
            0);
        m_update = FindDemoUpdate(m_content, "ALDER", "AL-24");
        ASSERT_FALSE(m_update.files.empty());
        // The largest file is cut halfway, once, by whichever instance serves it.
        const auto largest =
            std::max_element(m_update.files.begin(), m_update.files.end(), [](auto& a, auto& b) {
                return fs::file_size(a.second) < fs::file_size(b.second);
            });
        m_cutFile = largest->first;
        const std::vector<std::string> faults = {
            "--cut-after",   std::to_string(fs::file_size(largest->second) / 2),
            "--fault-path",  "/" + m_cutFile,
            "--fault-times", "1"};
        const std::string server = kToolsDir + "/update-server";
        const int first = StartServer(m_children, server, m_content, m_work.Path(), "first", faults);
        const int second = StartServer(m_children, server, m_content, m_work.Path(), "second", faults);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);

        m_front = FreePort();
        std::string missing;
        m_work.Write("site.conf", SiteConfig(m_front, first, second, m_work.Path() / "cache", missing));
        ASSERT_EQ(missing, "") << "deploy/nginx/mirevoqrnb.conf no longer has these places";
        m_work.Write("nginx.conf", MainConfig(m_work.Path()));
        fs::create_directories(m_work.Path() / "temp");
        const std::string w = m_work.Str();
        ASSERT_EQ(Shell(std::string(kNginx) + " -t -p " + w + " -e " + w + "/error.log -c " + w +
                        "/nginx.conf 2>&1")
                      .code,
                  0)
            << ReadFile(m_work.Path() / "error.log");
        ASSERT_GT(m_children.Start({kNginx, "-p", w, "-e", w + "/error.log", "-c", w + "/nginx.conf"},
                                   w + "/nginx.stderr"),
                  0);
        ASSERT_TRUE(ChildProcesses::WaitUntil([&] { return Accepts(m_front); }))
            << ReadFile(m_work.Path() / "error.log");
    }

    // mirevo-cli download through the front into `folder`, with settings of its own.
    Output Download(const std::string& folder) {
        // A copy of its own: mirevo-cli keeps its debug log beside itself, not in the build.
        const std::string cli = m_work.Str() + "/mirevo-cli";
        if (!fs::exists(cli))
            fs::copy_file(kProgramDir + "/mirevo-cli", cli);
        return Shell("XDG_CONFIG_HOME=" + m_work.Str() + "/config " + cli +
                     " --server 127.0.0.1:" + std::to_string(m_front) + " --http --download-dir " +
                     m_work.Str() + "/" + folder + " download ALDER AL-24 2>&1");
    }

    void ExpectEveryFile(const std::string& folder) {
        for (const auto& [path, source] : m_update.files) {
            const fs::path got = m_work.Path() / folder / m_update.folder / path;
            ASSERT_TRUE(fs::exists(got)) << got;
            EXPECT_EQ(FileCrc(got), FileCrc(source)) << path;
        }
    }

    TempFolder m_work;
    ChildProcesses m_children;
    fs::path m_content;
    DemoUpdate m_update;
    std::string m_cutFile;
    int m_front = 0;
};

TEST_F(NginxFront, CutDownloadResumesAndTheNextClientIsServedFromTheCache) {
    // The instance cuts the transfer; the client tries again by itself, resuming, and a second
    // run finds nothing left to do.
    const Output resumed = Download("first-client");
    ASSERT_EQ(resumed.code, 0) << resumed.text;
    ExpectEveryFile("first-client");
    const Output again = Download("first-client");
    EXPECT_EQ(again.code, 3) << again.text;

    // The client asked for the rest of the cut file, and nginx answered that range.
    const std::regex resumeRange("bytes=[1-9][0-9]*-");
    const std::vector<AccessLine> firstLog = AccessLog(m_work.Path() / "access.log");
    EXPECT_TRUE(std::any_of(firstLog.begin(), firstLog.end(), [&](const AccessLine& l) {
        return IsDownload(l) && std::regex_match(l.range, resumeRange) && l.status == "206";
    })) << ReadFile(m_work.Path() / "access.log");

    // Every call of the client reached the instance that holds its session.
    const int sessionsFirst = Events(m_work.Path() / "first.journal", "session_create");
    const int sessionsSecond = Events(m_work.Path() / "second.journal", "session_create");
    EXPECT_EQ(sessionsFirst + sessionsSecond, 2);
    EXPECT_TRUE(sessionsFirst == 0 || sessionsSecond == 0);
    const int downloadsBefore = Events(m_work.Path() / "first.journal", "download") +
                                Events(m_work.Path() / "second.journal", "download");

    const Output other = Download("second-client");
    ASSERT_EQ(other.code, 0) << other.text;
    ExpectEveryFile("second-client");
    EXPECT_EQ(Events(m_work.Path() / "first.journal", "download") +
                  Events(m_work.Path() / "second.journal", "download"),
              downloadsBefore)
        << "the second client's files must come from nginx's cache";
    const std::vector<AccessLine> allLog = AccessLog(m_work.Path() / "access.log");
    int served = 0;
    for (size_t i = firstLog.size(); i < allLog.size(); ++i) {
        if (IsDownload(allLog[i])) {
            ++served;
            EXPECT_EQ(allLog[i].cache, "HIT") << allLog[i].uri;
        } else {
            EXPECT_NE(allLog[i].cache, "HIT") << "service calls are never cached: " << allLog[i].uri;
        }
    }
    EXPECT_EQ(served, static_cast<int>(m_update.files.size()));
}

} // namespace
