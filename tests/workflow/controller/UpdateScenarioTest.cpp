// Whole updates with the real layers: update-server on 127.0.0.1 with its faults, declared cards,
// the controller with its real services and recording screen hooks. One table of scenarios; each
// row checks what the user saw (state, popups, the finish screen's outcome), what the server was
// told (the journal's result report), the medium (new records only after a good copy, the user's
// own files kept) and the download folder (nothing lost).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>

#include "app/ResultReport.h"
#include "app/Settings.h"
#include "app/Shell.h"
#include "app/UpdateOutcome.h"
#include "base/Clock.h"
#include "cli/CliCommand.h"
#include "download/DownloadBatch.h"
#include "download/DownloadEvents.h"
#include "download/FetchFileLists.h"
#include "download/FileListStore.h"
#include "media/ChosenDrives.h"
#include "media/FormatWorker.h"
#include "media/InstallWorker.h"
#include "media/MediaSeams.h"
#include "media/Medium.h"
#include "platform/Format.h"
#include "platform/Volumes.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"
#include "service/UpdateFacts.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/service/TestServer.h"
#include "tests/support/ChildProcess.h"
#include "workflow/CloseRequest.h"
#include "workflow/MediaDownloadLink.h"
#include "workflow/ReportingHooks.h"
#include "workflow/VehicleSelection.h"
#include "workflow/controller/ControllerRegistry.h"
#include "workflow/controller/ControllerText.h"
#include "workflow/controller/UpdateController.h"
#include "workflow/versions/VersionRecord.h"

namespace {

namespace fs = std::filesystem;
using namespace workflow;
using app::FailureReason;
using app::OutcomeKind;

const std::string kNewFirmware = "AL.24.1.0.0.7"; // update 7 of the test content
const std::string kCopyComplete = "미레보|이동식 저장매체 복사 완료.";
const std::string kRetryQuestion = "다운로드 실패|다운로드에 실패한 파일이 존재합니다. \n해당 파일에 대하여 "
                                   "다시 다운로드를 진행하시겠습니까?";
const std::string kCancelled = "The user canceled the download.";
const std::string kConnectionBox =
    "미레보|서버 연결이 원활치 않아 다운로드가 멈추었습니다.\n\n네트워크를 확인한 "
    "후 이어받기를 눌러 주십시오.";

std::string FormatQuestion(const std::string& medium) {
    return "이동식 저장매체 포맷|포맷할 이동식 저장매체: " + medium +
           "\n\n이동식 저장매체에 저장된 데이터가 모두 삭제됩니다.\n\n계속 진행하시겠습니까?";
}

// The copy worker's events, forwarded to the controller; a row may act at a file's end (on the
// worker thread) or hold the first copy run there until released.
std::atomic<int> g_filesDone{0};
std::atomic<bool> g_holdFirstRun{false}, g_held{false}, g_release{false};
std::string g_card, g_cardAway;
// A row's own copy reporter: it sees every copy event before the controller does.
using CopyHook = void (*)(int event, uint64_t value, const std::string& text);

void PullCardAfterFirstFile(int event, uint64_t value, const std::string& text) {
    CopyProgressCallback(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                         text.c_str());
    if (event == media::CP_EVT_FILE_DONE && g_filesDone.fetch_add(1) == 0)
        fs::rename(g_card, g_cardAway);
}
void HoldFirstRun(int event, uint64_t value, const std::string& text) {
    CopyProgressCallback(event, static_cast<uint32_t>(value), static_cast<uint32_t>(value >> 32),
                         text.c_str());
    if (event == media::CP_EVT_FILE_DONE && g_holdFirstRun.exchange(false)) {
        g_held = true;
        for (int i = 0; i < 3000 && !g_release.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class UpdateScenario;

// One row: the run's setting, then what it must come to (by default, a whole update).
struct Row {
    const char* name;
    updateserver::ServerOptions faults = {};
    bool format = false;
    std::vector<bool> answers = {}; // the popups' answers in order (then Yes)
    CopyHook copyReporter = nullptr;
    std::function<void(UpdateScenario&)> play = {}; // the row's own part; by default one update
    // What the user saw.
    int state = CURRENT_STATE_COPY_FINISH;
    OutcomeKind finish = OutcomeKind::kCopied; // kNone: the update screen stayed
    FailureReason reason = FailureReason::kNone;
    std::vector<std::string> popups = {kCopyComplete};
    // What the server was told at the exit.
    int reportCode = 1;
    std::string reportMessage = "I'm ok";
    std::string oldFirmware = "OLD.STD_H.23.0.0.AL-24"; // the records of the card updated
    // The medium updated.
    bool newRecords = true;
    bool oldUpdateKept = false;
    bool downloads = true;                           // every file of the update is in the download folder
    std::function<void(UpdateScenario&)> after = {}; // the row's own checks, after the exit
};

class UpdateScenario : public mediatest::MediaFixture {
  public:
    using MediaFixture::Declare;
    using MediaFixture::Tmp;

    struct Seen {
        std::vector<std::string> popups;
        std::string mainText;
        int finished = 0;
    };

    void SetUp() override {
        MediaFixture::SetUp();
        testsupport::IsolateEnvironment(Tmp() / "env");
        testsupport::MakeContent(Tmp() / "content");
        InstallControllerSeams();
        media::ConnectDownloadEngine(); // formatting and clearing wait for the download's end
    }
    void TearDown() override {
        EndRun();
        SetSelection({});
        app::ResetShellForTest();
        MediaFixture::TearDown();
    }

    void StartRow(const Row& row) {
        EndRun();
        app::ResetShellForTest();
        app::ClearUpdateOutcome();
        m_row = &row;
        m_seen = {};
        m_closeAtPopup = 0;
        m_state = -1;
        m_answers = row.answers;
        updateserver::ServerOptions options = row.faults;
        options.journal = (Tmp() / (std::string("journal-") + row.name)).string();
        m_server = std::make_unique<testsupport::RunningServer>();
        ASSERT_TRUE(m_server->Start(Tmp() / "content", options));
        testsupport::UseServer(m_server->Host(), false);
        app::AppSettings().downloadPath = (Tmp() / "Download" / row.name).string();
        media::Drives().selectedDrive.clear();
        media::Drives().installDrive.clear();
        // Each row is a run of its own: the time stamps of the row before (its report wrote the end
        // time) would make a cancel look like a finished run once a second passed between them.
        service::Facts().latest = {};
        service::Facts().updateStartTime.clear();
        service::Facts().updateEndTime.clear();
        service::SetAccessToken("");
        service::OpenSession(app::AppSettings().uuid);
        Select("ALDER", "AL-24", "ALDER_AL24");
        // The shell's exit as the program wires it: the report, the closing call, the workers.
        workflow::InstallSessionReportingHooks();
        app::Hooks().messageBox = [](const std::string&, const std::string&, int) { return 1; };
        app::Hooks().stopAllWorkers = [] {
            download::UI_StopDownload();
            media::StopAllWorkers();
        };
        Declare("");
        std::string folder = std::string("card-") + row.name;
        std::replace(folder.begin(), folder.end(), ' ', '-'); // a declaration line splits at blanks
        m_card = Card('E', folder);
        media::Drives().selectedDrive = "E:\\";
    }

    // A card with an old update on it, the user's own file beside it.
    fs::path Card(char letter, const std::string& name, const std::string& capacity = "",
                  const std::string& firmware = "OLD.STD_H.23.0.0.AL-24") {
        const fs::path card = DeclareCard(letter, name, "NAVI", capacity);
        mediatest::WriteFile(card / "NAVI/old.dat", "old update");
        mediatest::WriteFile(card / "swversion/swversion.info", firmware);
        mediatest::WriteFile(card / "MUSIC/song.mp3", "the user's own");
        return card;
    }
    void Select(const char* model, const char* submodel, const char* folder) {
        VehicleSelection selection;
        selection.modelCode = model;
        selection.submodelCode = submodel;
        selection.folderName = folder;
        SetSelection(selection);
    }

    // The controller of one update screen, its hooks recording into m_seen.
    std::unique_ptr<UpdateController> MakeController(UpdateServices services = DefaultUpdateServices()) {
        UpdateUiHooks ui;
        ui.popup = [this](const std::string& text, const std::string& title, PopupKind) {
            m_seen.popups.push_back(title + "|" + text);
            if (m_closeAtPopup == static_cast<int>(m_seen.popups.size()))
                CloseTheWindow();
            if (m_answers.empty())
                return true;
            const bool answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        };
        ui.setMainButtonText = [this](const std::string& text) { m_seen.mainText = text; };
        ui.showFinish = [this] { ++m_seen.finished; };
        ui.endProgramUpToDate = [] {
            app::ExitRequest request = workflow::CloseRequestNow();
            request.ask = false;
            app::ConfirmExitAndReport(request);
        };
        if (m_row->copyReporter) {
            services.startInstall = [reporter = m_row->copyReporter](const std::string& source,
                                                                     const media::Medium& target) {
                media::InstallParam param;
                param.list = media::InstallListFromStore(download::FileLists());
                param.sourceRoot = source;
                param.targetRoot = target.root;
                param.medium = target;
                param.verify = app::AppSettings().verifyAfterCopy;
                param.ports.event = reporter;
                param.ports.outcome = HandOutcomeToController;
                return media::StartInstall(std::move(param));
            };
        }
        auto controller = std::make_unique<UpdateController>(std::move(ui), std::move(services));
        SetCurrentUpdateController(controller.get());
        controller->SetFormatChosen(m_row->format);
        return controller;
    }

    // The update screen's life: preparation, the main button, the ticks until the run settles.
    void Update(UpdateController& controller, const std::function<void()>& afterMain = {},
                bool prepare = true) {
        if (prepare)
            controller.PrepareUpdate();
        controller.MainButtonClicked();
        if (afterMain)
            afterMain();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Settled(controller) && std::chrono::steady_clock::now() < end) {
            controller.OnTick();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_state = controller.GetCurrentUpdateState();
        ASSERT_TRUE(Settled(controller)) << "state " << m_state;
    }
    bool Settled(const UpdateController& c) const {
        if (c.Busy())
            return false; // a step runs on its worker
        const int state = c.GetCurrentUpdateState();
        return m_seen.finished > 0 || UI_IsQuitting() != 0 || state == CURRENT_STATE_READY ||
               (state == CURRENT_STATE_DOWNLOAD_END && m_seen.mainText == "재시도");
    }

    // The window's close button while a box is up: the shell's reporting exit.
    void CloseTheWindow() {
        service::UpdateFacts& s = service::Facts();
        app::ConfirmExitAndReport(app::CloseRequestFromTimes(
            s.updateStartTime, s.updateEndTime, service::AccessToken(), app::LastUpdateOutcome()));
    }
    // The exit the user takes from where the run left them: the finish screen's or the update
    // screen's close button (unless the window was closed already).
    void Exit() {
        if (UI_IsQuitting() != 0)
            return;
        const app::ResultReport report = app::ResultReportFor(app::LastUpdateOutcome());
        app::ConfirmExitAndReport({report.code, report.message, service::AccessToken(), false});
    }

    Json::Value LastReport() const {
        Json::Value last;
        for (const Json::Value& entry : m_server->Journal()) {
            if (entry["event"].asString() == "report")
                last = entry;
        }
        return last;
    }
    // The size of the update's listed files.
    uint64_t UpdateBytes() const {
        uint64_t bytes = 0;
        for (const char* part : {"map", "firmware"})
            for (const auto& f : fs::recursive_directory_iterator(Tmp() / "content/updates/7" / part))
                bytes += f.is_regular_file() ? f.file_size() : 0;
        return bytes;
    }
    // Every file of the update is in the download folder, whole.
    bool DownloadsComplete() const {
        const fs::path update = Tmp() / "content/updates/7";
        const fs::path folder = fs::path(app::AppSettings().downloadPath) / "ALDER_AL24";
        for (const char* part : {"map", "firmware"}) {
            for (const auto& f : fs::recursive_directory_iterator(update / part)) {
                const fs::path relative = fs::relative(f.path(), update / part);
                const fs::path local = folder / relative;
                if (*relative.begin() == "swversion")
                    continue; // the batch writes the records over a listed one
                if (f.is_regular_file() && (!fs::exists(local) || fs::file_size(local) != f.file_size()))
                    return false;
            }
        }
        return true;
    }

    void EndRun() {
        SetCurrentUpdateController(nullptr);
        download::UI_StopDownload();
        media::StopAllWorkers();
        m_server.reset();
    }

    const Row* m_row = nullptr;
    Seen m_seen;
    std::vector<bool> m_answers;
    int m_closeAtPopup = 0;
    int m_state = -1;
    fs::path m_card;
    std::unique_ptr<testsupport::RunningServer> m_server;
};

// The lists met a 401, one new session was opened, and everything after used it.
void ExpectOneRenewedSession(UpdateScenario& t) {
    std::vector<std::pair<std::string, std::string>> calls; // status, token
    int sessions = 0;
    std::string issued, reported, closed;
    for (const Json::Value& e : t.m_server->Journal()) {
        const std::string event = e["event"].asString();
        if (event == "file_list")
            calls.push_back({e["status"].asString(), e["token"].asString()});
        if (event == "session_create") {
            ++sessions;
            issued = e["issued"].asString();
        }
        if (event == "report")
            reported = e["token"].asString();
        if (event == "session_delete")
            closed = e["token"].asString();
    }
    std::vector<std::string> lists;
    for (const auto& [status, token] : calls)
        lists.push_back(status + (token == issued ? " new" : " old"));
    EXPECT_EQ(sessions, 2); // the run's own and the renewed one
    ASSERT_GE(lists.size(), 3u);
    EXPECT_EQ(lists.front(), "401 old");
    EXPECT_EQ(std::count(lists.begin(), lists.end(), "200 new"), 2);
    EXPECT_EQ(reported, issued);
    EXPECT_EQ(closed, issued);
}

// A copy hangs, the screen is left (the copy given up on after its wait), a new update screen
// runs the update; when the first copy wakes it writes and deletes nothing.
void AbandonACopyThenUpdate(UpdateScenario& t) {
    g_holdFirstRun = true;
    g_held = false;
    g_release = false;
    auto first = t.MakeController();
    first->PrepareUpdate();
    first->MainButtonClicked();
    for (int i = 0; i < 3000 && !g_held.load(); ++i) {
        first->OnTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(g_held.load());
    SetCurrentUpdateController(nullptr);
    first->StopWork();
    first.reset();
    auto second = t.MakeController();
    t.Update(*second);
    const fs::path record = t.m_card / "swversion/swversion.info";
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(record, written);
    g_release = true;
    for (int i = 0; i < 1000 && media::InstallWorkersRunning() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(media::InstallWorkersRunning(), 0);
    EXPECT_EQ(fs::last_write_time(record), written);   // the first run never wrote again
    EXPECT_TRUE(fs::exists(t.m_card / "APP/app.bin")); // nor deleted what the second copied
    EXPECT_TRUE(fs::exists(t.m_card / "NAVI/ZQ/DATA/KOR/road one.dat"));
}

TEST_F(UpdateScenario, EveryOutcomeIsToldAsItIs) {
    updateserver::ServerOptions none, badCrc, cutTwice, failing;
    badCrc.wrongCrc = "road";
    cutTwice.cutAfter = 1000;
    cutTwice.faultPath = "road";
    cutTwice.faultTimes = 2;
    failing.error500 = true; // the first answer and its three retries
    failing.faultPath = "app.bin";
    failing.faultTimes = 4;
    const std::vector<Row> rows = {
        {.name = "success"},
        {.name = "card too small",
         .format = true,
         .play =
             [](UpdateScenario& t) {
                 t.Declare("");
                 t.m_card = t.Card('E', "card-small", "10K");
                 auto c = t.MakeController();
                 t.Update(*c);
             },
         .state = CURRENT_STATE_DOWNLOAD_END,
         .finish = OutcomeKind::kFailed,
         .reason = FailureReason::kMediumTooSmall,
         // Told as soon as the lists give the update's size, with the sizes: nothing is downloaded.
         .popups = {FormatQuestion("E: [NAVI]  0.00 GB"),
                    "미레보|업데이트 할 이동식 저장매체의 남은 용량이 부족합니다.\n\n업데이트 크기: " +
                        workflow::SizeText(UpdateBytes()) + " / 이동식 저장매체 용량: 10 KB"},
         .reportCode = 0,
         .reportMessage = "Update failed: not enough space on the medium.",
         .newRecords = false,
         .oldUpdateKept = true,
         .downloads = false},
        {.name = "card pulled mid-copy",
         .copyReporter = PullCardAfterFirstFile,
         .play =
             [](UpdateScenario& t) {
                 g_filesDone = 0;
                 g_card = t.m_card.string();
                 g_cardAway = (t.Tmp() / "pulled").string();
                 auto c = t.MakeController();
                 t.Update(*c);
                 t.m_card = g_cardAway; // what the medium holds now, wherever it went
                 EXPECT_EQ(mediatest::Seams().notices.size(), 1u);
             },
         .state = CURRENT_STATE_COPY_START,
         .finish = OutcomeKind::kFailed,
         .reason = FailureReason::kCopyIncomplete,
         .popups = {},
         .reportCode = 0,
         .reportMessage = "Update failed: 1 of 3 files copied to the medium.",
         .newRecords = false},
        {.name = "CRC-bad file answered No",
         .faults = badCrc,
         .answers = {false},
         .state = CURRENT_STATE_DOWNLOAD_END,
         .finish = OutcomeKind::kFailed,
         .reason = FailureReason::kDownloadIncomplete,
         .popups = {kRetryQuestion},
         .reportCode = 0,
         .reportMessage = "Update failed: 1 of 4 files missing or bad after the download.",
         .newRecords = false,
         .oldUpdateKept = true},
        {.name = "CRC-bad file retried, then answered No",
         .faults = badCrc,
         .answers = {true, false},
         .play =
             [](UpdateScenario& t) {
                 auto c = t.MakeController();
                 t.Update(*c);
                 // The retry counts each byte and file once: never more done than listed.
                 const ProgressView v = c->View();
                 EXPECT_EQ(v.bytesDone, v.totalBytes);
                 EXPECT_EQ(v.filesDone, v.fileCount - 1); // the bad one is not done
             },
         .state = CURRENT_STATE_DOWNLOAD_END,
         .finish = OutcomeKind::kFailed,
         .reason = FailureReason::kDownloadIncomplete,
         .popups = {kRetryQuestion, kRetryQuestion},
         .reportCode = 0,
         .reportMessage = "Update failed: 1 of 4 files missing or bad after the download.",
         .newRecords = false,
         .oldUpdateKept = true},
        {.name = "two media with the chooser",
         .play =
             [](UpdateScenario& t) {
                 const fs::path first = t.m_card;
                 t.m_card = t.Card('F', "second-card", "", "SECOND.STD_H.22.0.0.AL-24");
                 media::Drives().selectedDrive = "F:\\"; // picked in the drive chooser
                 auto c = t.MakeController();
                 t.Update(*c);
                 EXPECT_EQ(mediatest::ReadFile(first / "swversion/swversion.info"), "OLD.STD_H.23.0.0.AL-24");
                 EXPECT_TRUE(fs::exists(first / "NAVI/old.dat"));
             },
         .oldFirmware = "SECOND.STD_H.22.0.0.AL-24"},
        {.name = "drives changing after the format question",
         .format = true,
         .answers = {true, false},
         .play =
             [](UpdateScenario& t) {
                 t.Declare("");
                 t.m_card = t.Card('E', "card-16g", "16G");
                 auto c = t.MakeController();
                 t.Update(*c, [&] {
                     t.Card('G', "plugged-later");
                     c->OnDrivesChanged(); // the screen's tick saw the count change
                 });
             },
         .state = CURRENT_STATE_DOWNLOAD_END,
         .finish = OutcomeKind::kNone,
         .popups = {FormatQuestion("E: [NAVI]  16.00 GB"), FormatQuestion("E: [NAVI]  16.00 GB")},
         .reportCode = 0,
         .reportMessage = kCancelled,
         .newRecords = false,
         .oldUpdateKept = true},
        {.name = "empty latest answer",
         .play =
             [](UpdateScenario& t) {
                 t.Select("BIRCH", "BR-1", "BIRCH_BR1"); // the server has no latest update for it
                 const fs::path folder = fs::path(app::AppSettings().downloadPath);
                 mediatest::WriteFile(folder / "BIRCH_BR1/NAVI/kept.dat", "a previous download");
                 mediatest::WriteFile(folder / "BIRCH_BR1_version.json", R"({"map":"m1","firmware":"f1"})");
                 mediatest::WriteFile(folder / "BIRCH_BR1_FileListMap.dat", "\\NAVI\\kept.dat");
                 auto c = t.MakeController();
                 EXPECT_EQ(c->PrepareUpdate(), 0);
                 t.Update(*c);
                 EXPECT_EQ(mediatest::ReadFile(folder / "BIRCH_BR1/NAVI/kept.dat"), "a previous download");
                 for (const Json::Value& entry : t.m_server->Journal())
                     EXPECT_NE(entry["event"].asString(), "file_list");
             },
         .state = CURRENT_STATE_READY,
         .finish = OutcomeKind::kNone,
         .popups = {"Error|서버에서 최신 버전 정보를 받지 못했습니다.\n\n잠시 후에 다시 이용해 주세요."},
         .reportCode = 0,
         .reportMessage = "Update failed: the latest versions could not be read.",
         .newRecords = false,
         .oldUpdateKept = true,
         .downloads = false},
        {.name = "server restarted mid-run",
         .play =
             [](UpdateScenario& t) {
                 auto c = t.MakeController();
                 ASSERT_EQ(c->PrepareUpdate(), 1);
                 ASSERT_TRUE(t.m_server->Restart()); // every session is lost
                 t.Update(*c, {}, false);
             },
         .after = ExpectOneRenewedSession},
        {.name = "window closed during a popup",
         .faults = badCrc,
         .answers = {false},
         .play =
             [](UpdateScenario& t) {
                 t.m_closeAtPopup = 1; // the retry question
                 auto c = t.MakeController();
                 t.Update(*c);
             },
         .state = CURRENT_STATE_DOWNLOAD_START,
         .finish = OutcomeKind::kNone,
         .popups = {kRetryQuestion},
         .reportCode = 0,
         .reportMessage = kCancelled,
         .newRecords = false,
         .oldUpdateKept = true},
        {.name = "cut connections recover by themselves",
         .faults = cutTwice,
         .after =
             [](UpdateScenario& t) {
                 std::vector<std::string> road; // the road file's answers: fault, status
                 for (const Json::Value& e : t.m_server->Journal()) {
                     if (e["event"].asString() == "download" &&
                         e["file"].asString().find("road") != std::string::npos)
                         road.push_back(std::string(e["fault"].asBool() ? "cut " : "") +
                                        e["status"].asString());
                 }
                 EXPECT_EQ(road, (std::vector<std::string>{"cut 206", "cut 206", "206"}));
             }},
        {.name = "server errors past the retries",
         .faults = failing,
         .play =
             [](UpdateScenario& t) {
                 auto c = t.MakeController();
                 ASSERT_EQ(c->PrepareUpdate(), 1);
                 c->MainButtonClicked();
                 const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                 while (t.m_seen.popups.empty() && std::chrono::steady_clock::now() < end) {
                     c->OnTick();
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 }
                 EXPECT_EQ(c->GetCurrentUpdateState(), CURRENT_STATE_DOWNLOAD_PAUSE);
                 EXPECT_EQ(c->View().pause, PauseCause::kFailed);
                 EXPECT_EQ(t.m_seen.mainText, "이어받기");
                 // The fourth answer was the last error: the user's resume gets the file.
                 t.Update(*c, {}, false);
                 const ProgressView v = c->View();
                 EXPECT_LE(v.bytesDone, v.totalBytes);
             },
         .popups = {kConnectionBox, kCopyComplete}},
        {.name = "medium already current",
         .play =
             [](UpdateScenario& t) {
                 t.Declare("");
                 t.m_card = t.Card('E', "card-current", "", kNewFirmware);
                 mediatest::WriteFile(t.m_card / "NAVI/ZQ/DATA/KOR/map_version.set",
                                      R"({"map_data_version":"24.10"})");
                 auto c = t.MakeController();
                 ASSERT_EQ(c->PrepareUpdate(), 1);
                 EXPECT_TRUE(c->View().upToDate); // said at once, before any button
                 EXPECT_TRUE(t.m_seen.popups.empty());
                 t.Update(*c, {}, false); // the main button: the box, then the program ends
                 EXPECT_NE(UI_IsQuitting(), 0);
             },
         .state = CURRENT_STATE_READY,
         .finish = OutcomeKind::kNone,
         .popups =
             {"이동식 저장매체 업데이트|이동식 저장매체의 지도는 이미 최신 데이터로 업데이트 되었습니다."},
         .reportMessage = "The medium is already up to date.",
         .oldFirmware = kNewFirmware,
         .oldUpdateKept = true,
         .downloads = false,
         .after =
             [](UpdateScenario& t) {
                 int closed = 0;
                 for (const Json::Value& e : t.m_server->Journal())
                     closed += e["event"].asString() == "session_delete";
                 EXPECT_EQ(closed, 1);
             }},
        {.name = "abandoned copy then a new one",
         .copyReporter = HoldFirstRun,
         .play = AbandonACopyThenUpdate,
         .oldFirmware = "0.0.0.0.0.0"}, // the first copy had removed the old records before it hung
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartRow(row);
        if (HasFatalFailure())
            return;
        std::unique_ptr<UpdateController> controller;
        if (row.play) {
            row.play(*this);
        } else {
            controller = MakeController();
            Update(*controller);
        }
        if (HasFatalFailure())
            return;
        EXPECT_EQ(m_state, row.state);
        const app::UpdateOutcome outcome = app::LastUpdateOutcome();
        EXPECT_EQ(m_seen.finished, row.finish == OutcomeKind::kNone ? 0 : 1);
        if (row.finish != OutcomeKind::kNone) {
            EXPECT_EQ(outcome.kind, row.finish);
            EXPECT_EQ(outcome.reason, row.reason);
        }
        EXPECT_EQ(m_seen.popups, row.popups);
        Exit();
        const Json::Value report = LastReport();
        EXPECT_EQ(report["body"]["result"].asInt(), row.reportCode);
        EXPECT_EQ(report["body"]["message"].asString(), row.reportMessage);
        EXPECT_EQ(report["status"].asInt(), 200);
        EXPECT_EQ(report["body"]["old_firmware"].asString(), row.oldFirmware);
        const std::string records = mediatest::ReadFile(m_card / "swversion/swversion.info");
        EXPECT_EQ(records == kNewFirmware, row.newRecords) << records;
        EXPECT_EQ(fs::exists(m_card / "NAVI/old.dat"), row.oldUpdateKept);
        EXPECT_EQ(mediatest::ReadFile(m_card / "MUSIC/song.mp3"), "the user's own");
        EXPECT_EQ(DownloadsComplete(), row.downloads);
        if (row.after)
            row.after(*this);
    }
}

// The scenario of the running test, for the format runner (a plain function) to change its card.
UpdateScenario* s_scenario = nullptr;

// The window and mirevo-cli run one engine: the same card in the same case comes to the same end,
// and the server is told the same line by both.
TEST_F(UpdateScenario, TheWindowAndTheCommandLineTellTheSameOutcome) {
    const std::string old = "OLD.STD_H.23.0.0.AL-24";
    const struct Case {
        const char* name;
        bool format = false;
        const char* capacity = "";
        bool formatFails = false;
        bool busy = false; // another process holds the medium's lock
        bool verify = true;
        const char* badList = "";                        // the server's file lists
        void (*duringFormat)() = nullptr;                // what happens to the card while it is formatted
        std::string firmware = "OLD.STD_H.23.0.0.AL-24"; // the card's records
        int cliExit = 1;
        std::string report;
    } cases[] = {
        {.name = "success", .cliExit = 0, .report = "I'm ok"},
        {.name = "verify off", .verify = false, .cliExit = 0, .report = "I'm ok"},
        {.name = "card too small",
         .format = true,
         .capacity = "10K",
         .report = "Update failed: not enough space on the medium."},
        {.name = "format failure",
         .format = true,
         .formatFails = true,
         .report = "Update failed: formatting the medium failed."},
        {.name = "medium busy", .busy = true, .report = "Update failed: another update is using the medium."},
        {.name = "up to date",
         .firmware = kNewFirmware,
         .cliExit = 3,
         .report = "The medium is already up to date."},
        {.name = "empty update",
         .badList = "empty",
         .report = "Update failed: the update's file lists could not be received."},
        {.name = "card pulled",
         .format = true,
         .duringFormat = [] { s_scenario->Declare(""); },
         .report = "Update failed: the medium was changed during the update."},
        {.name = "card swapped",
         .format = true,
         .duringFormat =
             [] {
                 s_scenario->Declare("");
                 s_scenario->Card('E', "another card");
             },
         .report = "Update failed: the medium was changed during the update."},
    };
    s_scenario = this;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        updateserver::ServerOptions faults;
        faults.badList = c.badList;
        const Row row{.name = c.name, .faults = faults, .format = c.format};
        testsupport::ChildProcesses holders;
        const auto card = [&](const char* face) {
            Declare("");
            m_card = Card('E', std::string("same-") + face + "-" + std::to_string(&c - cases), c.capacity,
                          c.firmware);
            if (c.firmware == kNewFirmware)
                mediatest::WriteFile(m_card / "NAVI/ZQ/DATA/KOR/map_version.set",
                                     R"({"map_data_version":"24.10"})");
            if (c.busy) { // another updater, in another process, on this card
                const std::string lock = std::string(getenv("MIREVO_LOCK_DIR")) + "/MirevoQRNB-" +
                                         media::MediumLockName(media::DescribeMedium("E:\\")) + ".lock";
                // The holder becomes the sleep itself: ending it ends the lock at once.
                holders.Start(
                    {"/bin/sh", "-c", "exec 9>\"$0\" && /usr/bin/flock -n 9 && exec /bin/sleep 60", lock},
                    (Tmp() / "flock.log").string());
                ASSERT_TRUE(testsupport::ChildProcesses::WaitUntil([&] { return fs::exists(lock); }));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        };
        static void (*s_duringFormat)() = nullptr;
        s_duringFormat = c.duringFormat;
        media::FormatCommandRunner runner = [](std::string_view, std::string*) {
            if (s_duringFormat)
                s_duringFormat();
            return 0;
        };
        media::FormatCommandRunner failing = [](std::string_view, std::string*) { return 1; };
        media::SetFormatCommandRunner(c.formatFails ? failing : runner);
        app::AppSettings().verifyAfterCopy = c.verify;

        StartRow(row);
        card("window");
        auto controller = MakeController();
        Update(*controller, {}, c.firmware != kNewFirmware);
        Exit();
        EXPECT_EQ(LastReport()["body"]["message"].asString(), c.report) << "the window";
        EXPECT_EQ(controller->View().verifying, c.verify && c.cliExit == 0) << "the window's read-back";

        // The same case through mirevo-cli, after the download the window made.
        SetCurrentUpdateController(nullptr);
        app::ResetShellForTest();
        UI_SetQuit(0);
        card("cli");
        std::ostringstream out, err;
        const int exit = cli::RunCli({"--server", m_server->Host(), "--http", "--download-dir",
                                      app::AppSettings().downloadPath, "install", "ALDER", "AL-24", "--to",
                                      "E:", c.format ? "--format" : "--clear"},
                                     out, err);
        EXPECT_EQ(exit, c.cliExit) << err.str();
        EXPECT_EQ((out.str() + err.str()).find("medium-gone"), std::string::npos) << "no card was pulled";
        EXPECT_EQ(LastReport()["body"]["message"].asString(), c.report) << "mirevo-cli\n" << err.str();
        EXPECT_EQ(mediatest::ReadFile(m_card / "swversion/swversion.info") == kNewFirmware,
                  c.cliExit == 0 || c.cliExit == 3);
        EXPECT_EQ(out.str().find(" verify") != std::string::npos, c.verify && c.cliExit == 0)
            << "mirevo-cli's read-back\n"
            << out.str();
    }
    media::SetFormatCommandRunner(nullptr);
    app::AppSettings().verifyAfterCopy = true;
    s_scenario = nullptr;
}

// The desktop's disk service mounts the freshly formatted card at a new place (its UUID under
// /media/USER): the copy, the read-back and the records follow it there, and the server is told 1.
TEST_F(UpdateScenario, AFormattedCardMountedAtANewPlaceGetsTheWholeUpdate) {
    const Row row{.name = "remounted", .format = true};
    StartRow(row);
    Declare("");
    const fs::path before = Tmp() / "media/user/NAVI", after = Tmp() / "media/user/3A1F-09C2";
    mediatest::WriteFile(before / "NAVI/old.dat", "old update");
    mediatest::WriteFile(before / "swversion/swversion.info", "OLD.STD_H.23.0.0.AL-24");
    platform::ResetDriveLetters();
    SetMounts(MountLine(40, "65:145", "/dev/sdz1", before.string()));
    media::Drives().selectedDrive = "D:\\";
    static std::string s_remounted;
    s_remounted = MountLine(41, "65:145", "/dev/sdz1", after.string());
    platform::SetFormatToolRunner([this, after](const std::vector<std::string>& argv) {
        if (argv[0] == "mount" || (argv[0] == "udisksctl" && argv[1] == "mount")) {
            fs::create_directories(after);
            SetMounts(s_remounted);
        }
        return 0;
    });
    auto controller = MakeController();
    Update(*controller);
    EXPECT_EQ(m_state, CURRENT_STATE_COPY_FINISH);
    EXPECT_EQ(app::LastUpdateOutcome().kind, OutcomeKind::kCopied);
    ASSERT_FALSE(m_seen.popups.empty());
    EXPECT_EQ(m_seen.popups.back(), kCopyComplete);
    EXPECT_EQ(mediatest::ReadFile(after / "swversion/swversion.info"), kNewFirmware);
    EXPECT_EQ(mediatest::ReadFile(after / "APP/app.bin"), std::string(70000, 'a'));
    Exit();
    EXPECT_EQ(LastReport()["body"]["result"].asInt(), 1);
}

// A file list that cannot be read, or that names no file, ends the update where it started: the
// user is told, nothing is downloaded, and the card is neither cleared nor given records.
TEST_F(UpdateScenario, AnUnreadableListLeavesTheCardAsItWas) {
    const std::string card = DeclareCard('E', "card");
    mediatest::WriteFile(fs::path(card) / "NAVI" / "old.dat", "old update");
    mediatest::WriteFile(fs::path(card) / "swversion" / "swversion.info", "ALDER.STD_H.23.0.AL-24");
    media::Drives().selectedDrive = "E:\\";
    app::AppSettings().downloadPath = (Tmp() / "Download").string();
    Select("ALDER", "AL-24", "ALDER_AL24");
    download::SetFetchWait([](int) {});
    for (const char* kind : {"html", "truncated", "deep", "empty"}) {
        SCOPED_TRACE(kind);
        updateserver::ServerOptions options;
        options.badList = kind;
        m_server = std::make_unique<testsupport::RunningServer>();
        ASSERT_TRUE(m_server->Start(Tmp() / "content", options));
        testsupport::UseServer(m_server->Host(), false);
        service::OpenSession(app::AppSettings().uuid);
        static std::vector<std::string> s_messages;
        s_messages.clear();
        download::SetShowMessageHandler([](const char* text, const char*) { s_messages.push_back(text); });
        UpdateUiHooks ui;
        ui.popup = [](const std::string&, const std::string&, PopupKind) { return true; };
        UpdateController controller(std::move(ui), DefaultUpdateServices());
        SetCurrentUpdateController(&controller);
        controller.SetFormatChosen(false);
        ASSERT_EQ(controller.PrepareUpdate(), 1);
        controller.MainButtonClicked();
        for (int i = 0; i < 3000 && controller.Busy(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            controller.OnTick();
        }
        EXPECT_EQ(controller.GetCurrentUpdateState(), CURRENT_STATE_READY);
        SetCurrentUpdateController(nullptr);
        download::SetShowMessageHandler(nullptr);
        ASSERT_EQ(s_messages.size(), 1u);
        EXPECT_EQ(s_messages[0].rfind("MAP LIST JSON", 0), 0u);
        EXPECT_EQ(mediatest::ReadFile(fs::path(card) / "NAVI" / "old.dat"), "old update");
        EXPECT_EQ(mediatest::ReadFile(fs::path(card) / "swversion" / "swversion.info"),
                  "ALDER.STD_H.23.0.AL-24");
        EXPECT_FALSE(fs::exists(Tmp() / "Download" / "ALDER_AL24" / "APP"));
    }
    download::SetFetchWait(nullptr);
}

} // namespace
