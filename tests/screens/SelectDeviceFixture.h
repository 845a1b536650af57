#pragma once
// The drive selection dialog's world: the media fixture machine with a card on E: and a declared
// fixed volume on G: (C: is "/"), a screen buffer and a toolkit host.
#include <filesystem>
#include <string>

#include "media/ChosenDrives.h"
#include "screens/CSelectDevice.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TestHost.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/views/UiViews.h"

namespace fs = std::filesystem;

class SelectDeviceTest : public mediatest::MediaFixture {
  protected:
    void SetUp() override {
        MediaFixture::SetUp();
        ASSERT_EQ(Screen_Create(900, 600, 900, 600, false), 1);
        media::Drives().allDrives.store(0);
        m_card = DeclareCard('E', "card", "NAVI", "16G");
        fs::create_directories(Tmp() / "fixed");
        Declare(mediatest::ReadFile(m_declared) + "G: " + (Tmp() / "fixed").string() + " fixed DATA\n");
    }
    void TearDown() override {
        UI_CloseAll();
        Screen_Destroy();
        media::Drives().allDrives.store(0);
        MediaFixture::TearDown();
    }
    static std::string Letters(CSelectDevice& dialog) {
        std::string letters;
        for (int i = 0; i < dialog.List().ItemCount(); ++i)
            letters += static_cast<char>(dialog.List().ItemData(i));
        return letters;
    }
    static char Chosen(CSelectDevice& dialog) {
        const int current = dialog.List().Current();
        return current < 0 ? 0 : static_cast<char>(dialog.List().ItemData(current));
    }

    TestHost host;
    std::string m_card;
};
