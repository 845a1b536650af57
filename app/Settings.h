#pragma once
// The settings: loading them, the one record that holds them, and choosing the download folder.
//
// Threads: LoadSettings (and mirevo-cli's options after it) write the record before any worker
// runs; from then on it is read-only, but for the download folder, which the folder chooser
// replaces on the user-interface thread: any other thread reads it through DownloadFolder().
#include <cstdint>
#include <functional>
#include <string>

namespace app {

constexpr uint64_t kDefaultMinDownloadSpeed = 8192;

// The settings as loaded; mirevo-cli lays its options over them.
struct Settings {
    std::string serverUrl;                    // "UPDATE_SERVER_URL", host[:port]
    std::string uuid = "0000-0000-0000-0000"; // "UUID"
    std::string mode;                         // "MODE", at most 20 characters
    std::string scheme = "https";             // "SSL" exactly "0" gives "http"
    std::string downloadPath;                 // "DOWNLOAD_PATH", no trailing backslash
    std::string caFile;                       // "CA_FILE", an extra CA bundle (empty: system only)
    int parallelDownloads = 1;                // "PARALLEL_DOWNLOADS", transfers at once (1 … 16)
    // "MIN_DOWNLOAD_SPEED", bytes per second: a listed file must arrive within its size over this
    // speed (plus a grace); 0 switches the deadline off.
    uint64_t minDownloadSpeed = kDefaultMinDownloadSpeed;
    // "VERIFY_AFTER_COPY": every file copied onto a medium is read back from it and compared with
    // the list before the records are written; exactly "0" turns that off.
    bool verifyAfterCopy = true;
};

// The settings of this run.
Settings& AppSettings();

// The download folder setting, read under the lock the folder chooser writes it under.
std::string DownloadFolder();

// The program's version number ("PrivateBuild"), reported with the session and the result and
// shown in the title bar.
int ProgramVersion();

// The most transfers the download batch runs at once (PARALLEL_DOWNLOADS is cut to it).
constexpr int kMaxParallelDownloads = 16;

// Fills AppSettings() from the settings key; creates the installation identifier when needed.
void LoadSettings();

// A new installation identifier: four numbers 0 … 32767 joined by hyphens.
std::string MakeInstallationId();

// Asks the user for a download folder. Returns 0 when the chosen folder was refused, 1 otherwise.
int ChooseDownloadFolder();

// Seams filled by the composition root: the message popup, the folder chooser (host paths in
// and out; false when cancelled) and the update screen's preparation step.
struct SettingsHooks {
    std::function<void(const std::string& text, const std::string& title)> showMessage;
    std::function<bool(const std::string& title, const std::string& initial, std::string& chosen)> pickFolder;
    std::function<void()> prepareUpdate;
    // True when the folder (program form) lies on the medium being updated: preparing that medium
    // would destroy the downloads, so such a folder is refused.
    std::function<bool(const std::string& folder)> onMediumToUpdate;
};
SettingsHooks& SettingsUiHooks();

// The download folder value as stored: at most 511 characters, one trailing backslash removed.
std::string NormaliseDownloadPath(std::string path);

} // namespace app
