#pragma once
// The selection screen's world: the media fixture machine (declared volumes), a screen buffer, a
// toolkit host, the sample catalogue, recording screen openers and shell hooks.
#include <mutex>
#include <string>
#include <vector>

#include "CatalogueRows.h"
#include "app/AppState.h"
#include "app/Shell.h"
#include "media/MediumRecordsRead.h"
#include "screens/ScreenNavigation.h"
#include "screens/select/DLG_CAR_SELECT.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TestHost.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViews.h"
#include "workflow/ModelCatalogue.h"
#include "workflow/VehicleSelection.h"

namespace selecttest {

inline std::vector<screens::ScreenKind>& Shown() {
    static std::vector<screens::ScreenKind> shown;
    return shown;
}

class CarSelectTest : public mediatest::MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1);
        app::ResetShellForTest();
        Shown().clear();
        for (auto kind :
             {screens::ScreenKind::Main, screens::ScreenKind::DriveChooser, screens::ScreenKind::Update})
            screens::SetScreenOpener(kind, OpenerFor(kind));
        workflow::Catalogue().Assign(SampleCatalogue());
        workflow::SetSelection({});
        SetMedium("", "");
    }
    void TearDown() override {
        UI_CloseAll();
        for (auto kind : {screens::ScreenKind::Main, screens::ScreenKind::DriveChooser,
                          screens::ScreenKind::Update, screens::ScreenKind::VehicleSelect})
            screens::SetScreenOpener(kind, nullptr);
        workflow::Catalogue().Clear();
        workflow::SetSelection({});
        SetMedium("", "");
        app::ResetShellForTest();
        Screen_Destroy();
        MediaFixture::TearDown();
    }

    static screens::ScreenOpener OpenerFor(screens::ScreenKind kind) {
        switch (kind) {
        case screens::ScreenKind::Main:
            return [] { Shown().push_back(screens::ScreenKind::Main); };
        case screens::ScreenKind::DriveChooser:
            return [] { Shown().push_back(screens::ScreenKind::DriveChooser); };
        default:
            return [] { Shown().push_back(screens::ScreenKind::Update); };
        }
    }

    // The medium's records as the main screen left them.
    static void SetMedium(const std::string& modelCode, const std::string& firmwareVersion) {
        media::MediumRecordsRead& state = media::RecordsRead();
        std::lock_guard lock(state.mutex);
        state.modelCode = modelCode;
        state.firmwareVersion = firmwareVersion;
    }

    // A card on E: whose firmware record names the model and submodel.
    std::string CardWithRecord(const std::string& record) {
        const std::string card = DeclareCard('E', "card");
        mediatest::WriteFile(std::filesystem::path(card) / "swversion/swversion.info", record);
        return card;
    }

    // Presses and releases a row of a list (rows are 33 pixels high from y 219).
    static void PressRow(screens::DLG_CAR_SELECT& screen, int listLeft, int row) {
        const int x = listLeft + 60, y = 219 + row * 33 + 16;
        screen.OnMouseDown(x, y, 1);
        screen.OnMouseUp(x, y, 1);
    }

    // Answers the next message popup with OK, keeping its title and first line.
    void AnswerPopup() {
        host.script.push_back([this] {
            auto* box = dynamic_cast<CMessageBoxDlg*>(UI_GetCurrent());
            ASSERT_NE(box, nullptr);
            popups.push_back(box->Title() + "|" + box->Line(0));
            UI_EndModal(box, CMessageBoxDlg::IDOK);
        });
    }

    TestHost host;
    std::vector<std::string> popups;
};

} // namespace selecttest
