/*
 * Decides whether a newer edition must replace the running program, then downloads it into the
 * program folder, starts it and ends. SelfUpdateCheckWith has to run first: it leaves the download
 * address in the shared service facts and the expected hash in g_expectedSha256, and RunSelfUpdate
 * picks both up later. Asking, ending and starting go through replaceable hooks, which are copied
 * under g_mutex and called after it is released.
 */
#include "workflow/versions/SelfUpdate.h"

#include "base/DebugLog.h"
#include "download/DownloadTypes.h"
#include "download/UI_HTTP_Downloader.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SettingsStore.h"
#include "service/ServiceEndpoint.h"
#include "service/UpdateFacts.h"
#include "workflow/versions/Sha256.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace workflow {
namespace {

// Guards g_hooks and g_expectedSha256. SelfUpdateCheckWith takes it while holding the facts'
// mutex, so taking the two in the reverse order elsewhere could deadlock.
std::mutex g_mutex;
SelfUpdateHooks g_hooks;
std::string g_expectedSha256;

const char kSettingsKey[] = "Software\\MirevoQRNB\\Updater\\reserved\\";
// Appears in log lines only; the real source comes from ChooseSource.
const char kRemoteText[] = "Kelvane//Updater/patch.exe";

// Returns a copy so that a hook, which may wait for the user, runs without g_mutex held and may
// itself call SetSelfUpdateHooks.
SelfUpdateHooks Hooks() {
    std::lock_guard lock(g_mutex);
    return g_hooks;
}

std::string Lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string TestUpdateServer() {
    platform::SettingsKey key;
    if (!key.Open(kSettingsKey))
        return {};
    return key.ReadString("TEST_UPDATE_SERVER").value_or("");
}

// Where to fetch from: the answer's https address, or the test server in test mode.
bool ChooseSource(std::string* scheme, std::string* host, std::string* path) {
    const std::string marker = platform::ProgramFolder() + "\\@patch_test.txt";
    // The marker alone changes nothing: without a server setting the code goes on to the normal
    // https address.
    if (platform::PathExists(marker)) {
        const std::string testServer = TestUpdateServer();
        if (!testServer.empty()) {
            *scheme = "http";
            *host = testServer;
            *path = "/test_update/patch.exe";
            return true;
        }
        base::LogBoth("[SELFUPDATE] @patch_test.txt ignored: no TEST_UPDATE_SERVER setting");
    }
    std::string url;
    {
        std::lock_guard lock(service::Facts().mutex); // the updater's download address
        url = service::Facts().latest.downloadUrl;
    }
    bool https = false;
    if (!SplitDownloadUrl(url, host, path, &https) || !https) {
        base::LogBoth("[SELFUPDATE][ERR] refused download address (https only): [%s]", url.c_str());
        return false;
    }
    *scheme = "https";
    return true;
}

} // namespace

void SetSelfUpdateHooks(SelfUpdateHooks hooks) {
    std::lock_guard lock(g_mutex);
    g_hooks = std::move(hooks);
}

bool SplitDownloadUrl(const std::string& url, std::string* host, std::string* path, bool* https) {
    std::string rest = url;
    *https = false;
    // Only the prefix is lowered for the comparison, so host and path keep their case.
    if (Lower(rest.substr(0, 8)) == "https://") {
        rest.erase(0, 8);
        *https = true;
    } else if (Lower(rest.substr(0, 7)) == "http://") {
        rest.erase(0, 7);
    }
    // "host/a/b.exe" gives host "host" and path "/a/b.exe"; without a slash everything is host and
    // the path stays empty.
    const size_t slash = rest.find('/');
    *host = rest.substr(0, slash);
    *path = slash == std::string::npos ? std::string() : rest.substr(slash);
    return !host->empty();
}

int SelfUpdateCheckWith(const std::string& answer, unsigned programVersion) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    unsigned major = 0;
    try {
        if (reader->parse(answer.data(), answer.data() + answer.size(), &root, &errors) && root.isObject()) {
            // A version that is missing, negative or sent as text fails isUInt and leaves major at
            // 0, so no update is offered.
            if (root["major_version"].isUInt())
                major = root["major_version"].asUInt();
            std::lock_guard lock(service::Facts().mutex); // the updater's download address
            if (root["download_url"].isString())
                service::Facts().latest.downloadUrl = root["download_url"].asString();
            std::lock_guard shaLock(g_mutex);
            // An answer without a text hash clears the one kept from an earlier answer.
            g_expectedSha256 = root["sha256"].isString() ? Lower(root["sha256"].asString()) : "";
        }
    } catch (const std::exception&) {
        major = 0;
    }
    // With program version 5, an answer of 5 ends here with 1, while 6 goes on to the question.
    if (major <= programVersion)
        return 1;
    const std::string text = "켈베인 프로그램이 변경되었습니다.\n정상적인 사용을 위하여 최신버전으로 "
                             "변경하여야 합니다.\n변경하시겠습니까?";
    const SelfUpdateHooks hooks = Hooks();
    // Without a window to ask in, nothing is replaced behind the user's back.
    const bool yes = hooks.askYesNo && hooks.askYesNo(text, "프로그램 업데이트");
    if (yes)
        return 0;
    if (hooks.exitProgram)
        hooks.exitProgram();
    return -1;
}

bool SelfUpdateApplies() {
    // The package manager owns an installed program's folder and brings its new editions.
    if (platform::InstalledForSystem(platform::ProgramFolder())) {
        base::LogBoth("[SELFUPDATE] installed for the system: new editions come with the package");
        return false;
    }
    return true;
}

bool RunSelfUpdate() {
    const std::string target = platform::ProgramFolder() + "\\patch.exe";
    const std::string partial = target + ".part";
    base::LogBoth("[SELFUPDATE] %s->%s", kRemoteText, target.c_str());
    std::string scheme, host, path;
    if (!ChooseSource(&scheme, &host, &path))
        return false;
    download::UI_HTTP_Downloader downloader;
    downloader.SetEndpoint(service::CurrentServiceEndpoint()); // its CA bundle and floor speed
    downloader.SetHost(host);
    downloader.SetScheme(scheme);
    // Drops the one leading slash that SplitDownloadUrl keeps: "/a/b.exe" is requested as
    // "a/b.exe".
    const std::string object = (!path.empty() && path.front() == '/') ? path.substr(1) : path;
    // The data goes to the ".part" name, so an interrupted download never stands there as
    // patch.exe.
    const int result = downloader.Download(object, partial, 0, false);
    std::string expected;
    {
        std::lock_guard lock(g_mutex);
        expected = g_expectedSha256;
    }
    const bool hashOk = expected.empty() || FileSha256Hex(partial) == expected;
    // The order matters: the rename is tried only once the download and the hash have passed. If
    // one of the three fails, the partial file is removed.
    if (result != download::DL_OK || !hashOk || platform::MoveFile(partial, target) != platform::kOk) {
        base::LogBoth("[SELFUPDATE][ERR] %s->%s [%d]%s", kRemoteText, target.c_str(), result,
                      hashOk ? "" : " sha256 mismatch");
        platform::DeleteFile(partial);
        return false;
    }
    platform::SetExecutable(target);
    const SelfUpdateHooks hooks = Hooks();
    const bool started = hooks.startProgram ? hooks.startProgram(target)
                                            : platform::StartDetached({platform::ToNativePath(target)});
    if (hooks.exitProgram)
        hooks.exitProgram();
    return started;
}

} // namespace workflow
