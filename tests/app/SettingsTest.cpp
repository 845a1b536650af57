/*
 * Checks how stored values become the process-wide AppSettings(), and how choosing a download
 * folder changes them. A test points the configuration at a temporary folder through TestFolders,
 * resets the settings, stores raw values with CRegistry and then calls LoadSettings; that order
 * matters, because both the environment and the settings object outlive a single case. The folder
 * tests replace the dialogs with SettingsUiHooks and clear the hooks at the end.
 */
#include "app/Settings.h"
#include "TestFolders.h"
#include "app/CRegistry.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

using app::AppSettings;

// Writes raw values as a user's store would hold them, without any checking by the settings code.
// It returns void because ASSERT_TRUE leaves the function with a plain return.
void Store(const std::vector<std::pair<const char*, std::string>>& values) {
    app::CRegistry key;
    ASSERT_TRUE(key.OpenForWrite());
    for (const auto& [name, value] : values)
        ASSERT_TRUE(key.Write(name, value));
}

// AppSettings() refers to one shared object, so without this a value loaded by an earlier case
// could pass for the result of the present one.
void ResetSettings() {
    AppSettings() = app::Settings{};
}

// One stored value and the settings expected after loading it. An empty downloadPath means "not
// checked", since the default depends on the temporary folder; parallel stays 1 in rows about
// other values.
struct LoadCase {
    const char* name;
    std::string value;
    std::string scheme, mode, downloadPath;
    int parallel = 1;
};

TEST(Settings, LoadRulesTable) {
    const std::string longMode(25, 'm');
    // Just the exact text "0" selects http; "0 " and "00" keep https. MODE is cut from 25 to 20
    // characters. One trailing backslash is dropped from the path, so a path ending in two keeps
    // one. Parallel downloads are limited to 1..16: 99 becomes 16 and -3 becomes 1, while text
    // that is not a plain number, such as "4 ", gives 1 and not 4.
    const LoadCase cases[] = {
        {.name = "SSL", .value = "0", .scheme = "http", .mode = "", .downloadPath = ""},
        {.name = "SSL", .value = "0 ", .scheme = "https", .mode = "", .downloadPath = ""},
        {.name = "SSL", .value = "00", .scheme = "https", .mode = "", .downloadPath = ""},
        {.name = "SSL", .value = "", .scheme = "https", .mode = "", .downloadPath = ""},
        {.name = "MODE",
         .value = longMode,
         .scheme = "https",
         .mode = std::string(20, 'm'),
         .downloadPath = ""},
        {.name = "DOWNLOAD_PATH",
         .value = "D:\\maps\\",
         .scheme = "https",
         .mode = "",
         .downloadPath = "D:\\maps"},
        {.name = "DOWNLOAD_PATH",
         .value = "D:\\maps\\\\",
         .scheme = "https",
         .mode = "",
         .downloadPath = "D:\\maps\\"},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "8",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 8},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "16",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 16},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "99",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 16},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "0",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 1},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "-3",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 1},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "4 ",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 1},
        {.name = "PARALLEL_DOWNLOADS",
         .value = "eight",
         .scheme = "https",
         .mode = "",
         .downloadPath = "",
         .parallel = 1},
    };
    for (const auto& c : cases) {
        // A new folder for each row, so that the value stored by the row before is not loaded
        // again.
        TestFolders folders;
        ResetSettings();
        Store({{c.name, c.value}});
        app::LoadSettings();
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        EXPECT_EQ(AppSettings().scheme, c.scheme);
        EXPECT_EQ(AppSettings().mode, c.mode);
        EXPECT_EQ(AppSettings().parallelDownloads, c.parallel);
        if (!c.downloadPath.empty()) {
            EXPECT_EQ(AppSettings().downloadPath, c.downloadPath);
        }
    }
}

// The floor speed of the download deadline: only a plain number counts; anything else keeps the
// default, so a typo cannot switch the deadline off.
TEST(Settings, MinimumDownloadSpeedIsReadStrictly) {
    // "0" is a valid number and is kept as 0, unlike the empty text. The last row has 20 digits
    // and exceeds the largest uint64_t, 18446744073709551615; it must fall back to the default,
    // not wrap or stick at the maximum.
    const std::pair<std::string, uint64_t> cases[] = {
        {"20000", 20000},
        {"0", 0},
        {"-5", app::kDefaultMinDownloadSpeed},
        {"12abc", app::kDefaultMinDownloadSpeed},
        {"", app::kDefaultMinDownloadSpeed},
        {"99999999999999999999", app::kDefaultMinDownloadSpeed},
    };
    for (const auto& [text, speed] : cases) {
        TestFolders folders;
        ResetSettings();
        Store({{"MIN_DOWNLOAD_SPEED", text}});
        app::LoadSettings();
        EXPECT_EQ(AppSettings().minDownloadSpeed, speed) << text;
    }
}

TEST(Settings, DownloadPathIsNotRewrittenAtLoadAndDefaultsToProgramFolder) {
    TestFolders folders;
    ResetSettings();
    Store({{"DOWNLOAD_PATH", "D:\\maps\\"}});
    app::LoadSettings();
    app::CRegistry key;
    ASSERT_TRUE(key.OpenForRead());
    // The trailing backslash is dropped in memory alone; the store keeps the user's text.
    EXPECT_EQ(key.Read("DOWNLOAD_PATH").value_or(""), "D:\\maps\\");

    // Redirects the configuration to a second, empty folder while the first still exists, so no
    // DOWNLOAD_PATH is found.
    TestFolders other;
    ResetSettings();
    app::LoadSettings();
    EXPECT_EQ(AppSettings().downloadPath, platform::ToProgramPath(other.program) + "\\Download");
}

TEST(Settings, IdentifierIsCreatedWhenMissingOrDefault) {
    const std::regex form("[0-9]{1,5}-[0-9]{1,5}-[0-9]{1,5}-[0-9]{1,5}");
    for (const char* stored : {"", "0000-0000-0000-0000"}) {
        TestFolders folders;
        ResetSettings();
        // The empty entry stands for a missing value: nothing is written at all.
        if (*stored)
            Store({{"UUID", stored}});
        app::LoadSettings();
        const std::string id = AppSettings().uuid;
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        // Needed beside the pattern, which the all-zero default would match too.
        EXPECT_NE(id, "0000-0000-0000-0000");
        app::CRegistry key;
        ASSERT_TRUE(key.OpenForRead());
        // The new identifier is written back, so the next load finds the same one.
        EXPECT_EQ(key.Read("UUID").value_or(""), id);
    }
}

TEST(Settings, KeptIdentifierAndUnwritableStore) {
    TestFolders folders;
    ResetSettings();
    Store({{"UUID", "1-2-3-4"}, {"UPDATE_SERVER_URL", " host:8080 "}});
    app::LoadSettings();
    EXPECT_EQ(AppSettings().uuid, "1-2-3-4");
    // The address is taken over with its spaces; loading does not trim it.
    EXPECT_EQ(AppSettings().serverUrl, " host:8080 ");

    // A configuration folder that cannot be created: defaults, and the default identifier.
    TestFolders broken;
    // A regular file in the place of a parent folder makes creating the folder fail even for root,
    // whom missing permissions would not stop.
    WriteFile(broken.root + "/blocker", "x");
    setenv("XDG_CONFIG_HOME", (broken.root + "/blocker/config").c_str(), 1);
    ResetSettings();
    app::LoadSettings();
    // An identifier that cannot be stored is not kept in memory either: the default stays.
    EXPECT_EQ(AppSettings().uuid, "0000-0000-0000-0000");
    EXPECT_EQ(AppSettings().scheme, "https");
}

// A folder on the medium being updated would be destroyed with the old update: it is refused.
TEST(Settings, AFolderOnTheMediumToUpdateIsRefused) {
    TestFolders folders;
    ResetSettings();
    app::LoadSettings();
    const std::string current = AppSettings().downloadPath;
    std::string told, asked;
    // The picker answers with a host path; "/" reaches the medium check below as "C:\", so the
    // conversion to program form comes before the check.
    app::SettingsUiHooks().pickFolder = [](const std::string&, const std::string&, std::string& chosen) {
        chosen = "/";
        return true;
    };
    app::SettingsUiHooks().showMessage = [&](const std::string& text, const std::string&) { told = text; };
    app::SettingsUiHooks().onMediumToUpdate = [&](const std::string& folder) {
        asked = folder;
        return true;
    };
    EXPECT_EQ(app::ChooseDownloadFolder(), 0);
    EXPECT_EQ(asked, "C:\\");
    EXPECT_EQ(
        told,
        "업데이트할 이동식 저장매체에는 다운로드 위치를 지정할 수 없습니다.\n\n다운로드 위치를 다시 선택해 "
        "주시기 바랍니다.");
    // Refusal returns 0 and leaves the earlier folder in force.
    EXPECT_EQ(AppSettings().downloadPath, current);
    // The hooks hold references to this test's locals and must not outlive them.
    app::SettingsUiHooks() = {};
}

TEST(Settings, ChoosingTheSameFolderWritesNothingButRefreshes) {
    TestFolders folders;
    ResetSettings();
    app::LoadSettings();
    int refreshed = 0;
    std::string current = AppSettings().downloadPath;
    app::SettingsUiHooks().pickFolder = [&](const std::string&, const std::string& initial,
                                            std::string& chosen) {
        // Accepts the folder the dialog opens with, which is the current one.
        chosen = initial;
        return true;
    };
    app::SettingsUiHooks().prepareUpdate = [&] { ++refreshed; };
    EXPECT_EQ(app::ChooseDownloadFolder(), 1);
    EXPECT_EQ(refreshed, 1);
    app::CRegistry key;
    ASSERT_TRUE(key.OpenForRead());
    // Neither loading the default nor choosing it again puts it into the store.
    EXPECT_FALSE(key.Read("DOWNLOAD_PATH").has_value());

    // Cancelling changes nothing and does not refresh.
    app::SettingsUiHooks().pickFolder = [](const std::string&, const std::string&, std::string&) {
        return false;
    };
    // Cancelling returns 1 as well, so the result does not tell the two apart; the unchanged
    // refresh count does.
    EXPECT_EQ(app::ChooseDownloadFolder(), 1);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(AppSettings().downloadPath, current);
    app::SettingsUiHooks() = {};
}

} // namespace
