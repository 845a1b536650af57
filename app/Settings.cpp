/*
 * Loads the settings into one shared record, hands them out and lets the user move the download
 * folder. LoadSettings() reads the key, turns the stored texts into bounded or default values,
 * then fills in a missing folder and identifier. ChooseDownloadFolder() checks a new folder,
 * partly through the hooks, before it changes the record and the key, so the hooks must be set
 * first. Only the folder changes once workers run, which is why DownloadFolder() and the chooser
 * share a mutex.
 */
#include "app/Settings.h"

#include "app/CRegistry.h"
#include "base/AppPaths.h"
#include "base/DebugLog.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Program.h"
#include "platform/Text.h"
#include "platform/Volumes.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <random>

namespace app {
namespace {

constexpr const char* kDefaultId = "0000-0000-0000-0000";

std::mutex g_folderMutex; // AppSettings().downloadPath once workers may run

// Fields are cut at a character boundary, never inside a multi-byte character.
std::string Cut(const std::string& text, size_t max) {
    return platform::CutAtCharBoundary(text, max);
}

// Bytes per second; anything but a plain number keeps the default, so a typo never switches the
// deadline off.
uint64_t MinDownloadSpeed(const std::string& text) {
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "4096" gives 4096, while "4096k" stops early and an empty
    // text fails, so both keep the default. "0" is a plain number and passes.
    return error == std::errc() && end == text.data() + text.size() ? value : kDefaultMinDownloadSpeed;
}

} // namespace

// Transfers at once: a number from 1 to kMaxParallelDownloads; anything else keeps one.
int ParallelDownloads(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "4" gives 4 and "40" is cut to 16, but a number too large for an int fails to parse and
    // gives 1, not 16.
    if (error != std::errc() || end != text.data() + text.size() || value < 1)
        return 1;
    return std::min(value, kMaxParallelDownloads);
}

Settings& AppSettings() {
    static Settings settings;
    return settings;
}

std::string DownloadFolder() {
    std::lock_guard lock(g_folderMutex);
    // The copy is made before the lock is released, so a later choice does not touch the caller's
    // string.
    return AppSettings().downloadPath;
}

int ProgramVersion() {
    return platform::ProgramVersionNumber();
}

SettingsHooks& SettingsUiHooks() {
    static SettingsHooks hooks;
    return hooks;
}

std::string NormaliseDownloadPath(std::string path) {
    path = Cut(path, 511);
    // Done after the cut, which can itself leave a backslash at the end. A drive root such as
    // "D:\" becomes "D:".
    if (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

std::string MakeInstallationId() {
    // A real random source: identifiers made in the same second on two machines must differ.
    std::random_device device;
    std::uniform_int_distribution<int> draw(0, 32767);
    return std::to_string(draw(device)) + "-" + std::to_string(draw(device)) + "-" +
           std::to_string(draw(device)) + "-" + std::to_string(draw(device));
}

void LoadSettings() {
    Settings& s = AppSettings();
    platform::RemoveStaleTemporaries(platform::ConfigFolder()); // left by a killed run's saves
    CRegistry key;
    if (key.OpenForRead()) {
        // Without the value the server address keeps what the record already holds.
        if (auto v = key.Read("UPDATE_SERVER_URL"))
            s.serverUrl = Cut(*v, 259);
        s.uuid = Cut(key.Read("UUID").value_or(kDefaultId), 259);
        s.mode = Cut(key.Read("MODE").value_or(""), 20);
        if (key.Read("SSL").value_or("") == "0")
            s.scheme = "http";
        s.downloadPath = NormaliseDownloadPath(key.Read("DOWNLOAD_PATH").value_or(""));
        s.caFile = key.Read("CA_FILE").value_or("");
        s.parallelDownloads = ParallelDownloads(key.Read("PARALLEL_DOWNLOADS").value_or(""));
        s.minDownloadSpeed = MinDownloadSpeed(key.Read("MIN_DOWNLOAD_SPEED").value_or(""));
        s.verifyAfterCopy = key.Read("VERIFY_AFTER_COPY").value_or("") != "0";
        UI_DebugLog("%s[%d]", s.downloadPath.c_str(), __LINE__);
        key.Close();
    }
    // Also reached when the key could not be opened, so the folder is set either way.
    if (s.downloadPath.empty()) {
        s.downloadPath = UI_AppPath("\\Download");
        UI_DebugLog("%s[%d]", s.downloadPath.c_str(), __LINE__);
    }
    // kDefaultId means that none has been made yet. A new identifier is used only once it is
    // stored; if the write fails the default stays and the next load tries again, so no run goes
    // by an identifier that is then lost.
    if (s.uuid.empty() || s.uuid == kDefaultId) {
        s.uuid = kDefaultId;
        CRegistry writer;
        if (writer.OpenForWrite()) {
            std::string id = MakeInstallationId();
            if (writer.Write("UUID", id))
                s.uuid = id;
            writer.Close();
        }
    }
}

int ChooseDownloadFolder() {
    Settings& s = AppSettings();
    SettingsHooks& hooks = SettingsUiHooks();
    std::string chosenHost;
    if (!hooks.pickFolder || !hooks.pickFolder("복사할 디렉토리를 선택하세요",
                                               platform::ToNativePath(s.downloadPath), chosenHost)) {
        // A missing hook or a cancelled choice does not count as refused, and skips the
        // preparation step.
        return 1;
    }
    std::string chosen = platform::ToProgramPath(chosenHost);
    // An empty or unchanged choice skips the checks and the saving but still reaches the
    // preparation step.
    if (!chosen.empty() && chosen != s.downloadPath) {
        std::string root = platform::DriveRootOf(chosen);
        if (root.empty() || platform::GetDriveType(root) != platform::DriveType::Fixed) {
            if (hooks.showMessage) {
                hooks.showMessage("하드디스크에만 다운로드 위치를 지정할 수 있습니다.\n\n다운로드 위치를 "
                                  "다시 선택해 주시기 바랍니다.",
                                  "미레보");
            }
            return 0;
        }
        if (hooks.onMediumToUpdate && hooks.onMediumToUpdate(chosen)) {
            if (hooks.showMessage) {
                hooks.showMessage(
                    "업데이트할 이동식 저장매체에는 다운로드 위치를 지정할 수 없습니다.\n\n다운로드 위치를 "
                    "다시 선택해 주시기 바랍니다.",
                    "미레보");
            }
            return 0;
        }
        {
            // Only the write needs the lock: this thread is the sole writer by now, so its own
            // reads go without.
            std::lock_guard lock(g_folderMutex);
            s.downloadPath = NormaliseDownloadPath(chosen);
        }
        UI_DebugLog("%s[%d]", s.downloadPath.c_str(), __LINE__);
        CRegistry writer;
        if (writer.OpenForWrite()) {
            writer.Write("DOWNLOAD_PATH", s.downloadPath);
            writer.Close();
        }
    }
    if (hooks.prepareUpdate)
        hooks.prepareUpdate();
    return 1;
}

} // namespace app
