#pragma once
// Loading the settings into AppState and choosing the download folder.
#include <functional>
#include <string>

namespace app {

// The program's version number ("PrivateBuild"), reported with the session and the result and
// shown in the title bar.
int ProgramVersion();

// The most transfers the download batch runs at once (PARALLEL_DOWNLOADS is cut to it).
constexpr int kMaxParallelDownloads = 16;

// Fills App().settings from the settings key; creates the installation identifier when needed.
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
