#pragma once
// The updater's own update at start-up: ask the service whether a newer edition is mandatory,
// and if the user agrees, download it as patch.exe into the program folder, start it and end.
//
// The installer is a program that will run, so it is fetched only over HTTPS with a verified
// certificate, and when the answer names its "sha256" the file must match before it is started.
// The test-mode marker "@patch_test.txt" switches to plain HTTP only together with the setting
// "TEST_UPDATE_SERVER" naming the test server.
#include <functional>
#include <string>

namespace workflow {

struct SelfUpdateHooks {
    // Yes/No question; returns true for Yes. Default: none, which counts as No (no window to ask in).
    std::function<bool(const std::string& text, const std::string& title)> askYesNo;
    // Ends the program without asking (ConfirmExit). Default: nothing.
    std::function<void()> exitProgram;
    // Starts the downloaded program; default: a detached start.
    std::function<bool(const std::string& programPath)> startProgram;
};
void SetSelfUpdateHooks(SelfUpdateHooks hooks);

// False for a program installed for the system (logged): it is never offered a new edition, its
// folder is not ours to write, and the check is left out.
bool SelfUpdateApplies();
// The check on the service's downloader-version answer: 1 no update needed, 0 the user accepted,
// −1 the user refused (the program then ends). The start asks the service off the UI thread and
// decides here on it.
int SelfUpdateCheckWith(const std::string& answer, unsigned programVersion);
// Downloads and starts the new program, then ends this one. False when it failed (logged).
bool RunSelfUpdate();

// "https://host/path" → host and "/path"; false for anything but https unless allowHttp.
bool SplitDownloadUrl(const std::string& url, std::string* host, std::string* path, bool* https);

} // namespace workflow
