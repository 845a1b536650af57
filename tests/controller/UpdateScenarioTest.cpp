// One whole update with the real layers: update-server on 127.0.0.1, a declared card on E:, the
// controller with its real services and fake screen hooks. Download, clearing, copy, finish.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "../media/MediaTestSupport.h"
#include "app/AppState.h"
#include "download/DownloadBatch.h"
#include "media/InstallWorker.h"
#include "service/SessionReporting.h"
#include "tests/service/TestServer.h"
#include "workflow/VehicleSelection.h"
#include "workflow/controller/ControllerRegistry.h"
#include "workflow/controller/UpdateController.h"
#include "workflow/versions/VersionRecord.h"

namespace {

namespace fs = std::filesystem;
using namespace workflow;

// Fixture for a full update run. It uses the process-wide app state, so SetUp resets the fields
// the run reads or changes, and TearDown stops background work before clearing them again.
class UpdateScenario : public mediatest::MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        testsupport::IsolateEnvironment(Tmp() / "env");
        testsupport::MakeContent(Tmp() / "content");
        // The content folder is filled before the server starts on it, and the client is pointed
        // at the server only afterwards. A failed start ends SetUp here; the test body is then
        // skipped, but TearDown still runs.
        ASSERT_TRUE(m_server.Start(Tmp() / "content"));
        testsupport::UseServer(m_server.Host(), false);
        app::AppState& s = app::App();
        s.settings.downloadPath = (Tmp() / "Download").string();
        s.selectedDrive.clear();
        s.installDrive.clear();
        s.clearResult.store(0);
        s.copyFinished.store(0);
        service::OpenSession(s.settings.uuid);
        InstallVehicleNameProvider();
        VehicleSelection selection;
        selection.modelCode = "ALDER";
        selection.modelName = "알더";
        selection.submodelCode = "AL-24";
        selection.submodelName = "알더 2024";
        selection.folderName = "ALDER_AL24";
        SetSelection(selection);
        InstallControllerSeams();
    }
    void TearDown() override {
        // The controller is a local of the test body and is gone by now, so the registered pointer
        // is dropped first.
        SetCurrentUpdateController(nullptr);
        download::UI_StopDownload();
        media::StopAllWorkers();
        SetSelection({});
        app::App().selectedDrive.clear();
        app::App().installDrive.clear();
        MediaFixture::TearDown();
    }

    // Destroyed with the fixture, after TearDown, so the server outlives the download that is
    // stopped there.
    testsupport::RunningServer m_server;
};

TEST_F(UpdateScenario, DownloadsClearsCopiesAndFinishes) {
    const std::string card = DeclareCard('E', "card");
    // A leftover file on the card, whose absence at the end shows that the clearing step ran.
    mediatest::WriteBytes(fs::path(card) / "NAVI" / "old.dat", "old update");
    app::App().selectedDrive = "E:\\";

    std::vector<int> states;
    std::vector<std::string> popups;
    int finished = 0;
    // The hooks capture these locals by reference; they are declared before the controller and
    // therefore outlive it.
    UpdateUiHooks ui;
    ui.popup = [&](const std::string& text, const std::string&, PopupKind) {
        popups.push_back(text);
        return true;
    };
    ui.stateChanged = [&](int state) { states.push_back(state); };
    ui.showFinish = [&] { ++finished; };
    UpdateController controller(std::move(ui), DefaultUpdateServices());
    SetCurrentUpdateController(&controller);
    controller.SetFormatChosen(false);

    ASSERT_EQ(controller.PrepareUpdate(), 1);
    ASSERT_EQ(app::App().latest.updateId, "7");
    EXPECT_EQ(controller.MainButtonClicked(), 1);
    // The test drives the controller itself, one tick about every 20 ms, until the finish hook
    // fires. The 30-second limit turns a stalled update into a failure that reports the last
    // state.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (finished == 0 && std::chrono::steady_clock::now() < end) {
        controller.OnTick();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(finished, 1) << "last state " << controller.GetCurrentUpdateState();
    // The size check comes first, so an empty list is never indexed.
    EXPECT_TRUE(popups.size() == 1 && popups[0] == "이동식 저장매체 복사 완료.");
    EXPECT_EQ(controller.GetCurrentUpdateState(), CURRENT_STATE_COPY_FINISH);
    EXPECT_EQ(app::App().copyFinished.load(), 1);
    const std::vector<int> order = {11, 12, 1, 4, 13, 14, 7, 9};
    std::vector<int> seen;
    // Only neighbouring repeats are merged: 11, 11, 12 becomes 11, 12, while a return to an
    // earlier state stays visible and fails the comparison.
    for (int s : states) {
        if (seen.empty() || seen.back() != s)
            seen.push_back(s);
    }
    EXPECT_EQ(seen, order);
    const ProgressView v = controller.View();
    EXPECT_EQ(v.filesDone, v.fileCount);
    EXPECT_EQ(v.bytesDone, v.totalBytes);
    EXPECT_EQ(v.filesCopied, v.fileCount);
    EXPECT_EQ(v.copiedBytes, v.totalBytes);
    EXPECT_TRUE(fs::exists(fs::path(card) / "NAVI" / "ZQ" / "DATA" / "KOR" / "map_version.set"));
    EXPECT_FALSE(fs::exists(fs::path(card) / "NAVI" / "old.dat"));
}

} // namespace
