// The update screen drawn with the built skin pack and font in its main states, kept for a look:
// /tmp/update-0.png (ready, a medium present), /tmp/update-1.png (downloading), /tmp/update-2.png
// (paused), /tmp/update-7.png (copying onto the medium), /tmp/update-verify.png (reading it back),
// /tmp/update-retrying.png and /tmp/update-stopped.png (a broken connection before and after its
// retries) and /tmp/update-current.png (a medium that holds the latest versions already).
#include <gtest/gtest.h>

#include "UpdateScreenFixture.h"
#include "app/AppState.h"
#include "download/DownloadTypes.h"
#include "images/PngWriter.h"
#include "media/InstallWorker.h"
#include "media/MediumRecordsRead.h"
#include "screens/CommonSkin.h"
#include "service/UpdateFacts.h"
#include "tests/support/BuiltSkin.h"
#include "tests/support/ScreenPixels.h"
#include "uikit/draw/ScreenBuffer.h"
#include "uikit/draw/XDC.h"
#include "uikit/views/CMessageBoxDlg.h"
#include "uikit/views/UiViewInput.h"
#include "uikit/views/UiViews.h"

namespace updatetest {
using testsupport::CountNear;

namespace {

using screens::DLG_CAR_INFO;

class UpdateRenderTest : public UpdateScreenTest {
  protected:
    void SetUp() override { UpdateScreenTest::SetUp(); }
    void TearDown() override {
        service::Facts().latest = {};
        media::RecordsRead().firmwareVersion.clear();
        media::RecordsRead().mapVersion.clear();
        UI_CloseAll();
        UI_CollectDestroyed();
        UpdateScreenTest::TearDown();
    }
    void Save(int state) {
        ASSERT_EQ(screen->Controller().GetCurrentUpdateState(), state);
        SaveAs("update-" + std::to_string(state));
    }
    // The latest versions, and those of the medium.
    static void Versions(const std::string& mediumFirmware, const std::string& mediumMap) {
        service::Facts().latest.firmware = "ALDER.STD_H.2024.1.0.AL-24";
        service::Facts().latest.map = "26.12.01";
        media::RecordsRead().firmwareVersion = mediumFirmware;
        media::RecordsRead().mapVersion = mediumMap;
    }
    // Paints the whole screen and keeps it as /tmp/<name>.png.
    static void SaveAs(const std::string& name) {
        Screen_Invalidate(nullptr);
        UI_Paint();
        const std::string path = "/tmp/" + name + ".png";
        ASSERT_TRUE(WritePngFile(path.c_str(), Screen_Pixels(), Screen_Width(), Screen_Height(),
                                 Screen_Stride(), PngPixels::kBgr));
    }
    void Event(int event, uint64_t value, const char* text = nullptr) {
        screen->Controller().OnDownloadProgress(event, static_cast<uint32_t>(value),
                                                static_cast<uint32_t>(value >> 32), text);
    }
    // Downloading with the first file done and the second under way, speed measured.
    void Downloading() {
        Services().totals = {3u * 52428800, 3, 3, 0, 0, 0};
        Open();
        Click(DLG_CAR_INFO::kMainId);
        Event(download::DL_EVT_TOTAL, 52428800, "D:\\Download\\JQ\\NAVI\\map1.dat");
        Event(download::DL_EVT_BYTES, 52428800);
        Event(download::DL_EVT_FILE_DONE, 0, "D:\\Download\\JQ\\NAVI\\map1.dat");
        Event(download::DL_EVT_TOTAL, 52428800, "D:\\Download\\JQ\\NAVI\\map2.dat");
        Services().tick = 4000;
        Event(download::DL_EVT_BYTES, 20971520);
        Event(download::DL_EVT_FILE_BEGIN, 20971520, "map2.dat");
    }

    // Three files of 50 MB downloaded, the medium cleared, the copy begun.
    void CopyStarted() {
        DeclareCard('E', "card");
        Services().totals = {3u * 52428800, 3, 0, 3u * 52428800, 3, 0};
        Services().fetchResult = 0;
        Open();
        screen->OnTick();
        Click(DLG_CAR_INFO::kFormatOnId); // clear the medium instead of formatting it
        Click(DLG_CAR_INFO::kMainId);
        ASSERT_EQ(screen->Controller().GetCurrentUpdateState(), workflow::CURRENT_STATE_CLEAR_START);
        screen->Controller().OnMediaOutcome(media::ClearOutcome{media::ClearResult::kDone});
        screen->OnTick();
    }

    testsupport::BuiltSkin m_skin;
};

TEST_F(UpdateRenderTest, Ready) {
    DeclareCard('E', "card");
    Open();
    screen->OnTick();
    Save(0);
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({385, 386, 845, 430}, 0x83382D), 40); // "업데이트를 시작해주세요."
    EXPECT_GT(CountNear({384, 232, 884, 252}, 0x35FFC4), 40); // model and submodel names
    EXPECT_GT(CountNear({64, 220, 354, 370}, 0xFFFFFF), 10);  // the built-in picture for JQ
}

TEST_F(UpdateRenderTest, Downloading) {
    Downloading();
    Save(1);
    const workflow::ProgressView v = screen->Controller().View();
    EXPECT_EQ(v.filesDone, 1);
    EXPECT_EQ(v.bytesDone, 73400320u);
    EXPECT_EQ(v.speedText, "5.00 MB/sec,  16초");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({600, 495, 700, 503}, 0xE0522C) + CountNear({600, 495, 700, 503}, 0xFF9A3C), 20);
}

// The format question names the medium it is about (drive, label, size) over the update screen:
// /tmp/update-format-question.png. "No" formats nothing and leaves the screen ready.
TEST_F(UpdateRenderTest, FormatQuestionNamesTheMedium) {
    DeclareCard('E', "card", "NAVI", "16G");
    Services().fetchResult = 0;
    Open();
    screen->OnTick();
    int box = 0;
    host.script.push_back([&box] {
        SaveAs("update-format-question");
        box = CountNear({190, 150, 710, 450}, 0xFFFFFF);
        UI_EndModal(UI_GetCurrent(), CMessageBoxDlg::IDNO);
    });
    Click(DLG_CAR_INFO::kMainId);
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), workflow::CURRENT_STATE_READY);
    EXPECT_EQ(Services().downloadStarts, 0);
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(box, 1000);
}

TEST_F(UpdateRenderTest, Paused) {
    Downloading();
    Click(DLG_CAR_INFO::kMainId);
    Save(2);
}

TEST_F(UpdateRenderTest, Copying) {
    CopyStarted();
    auto& c = screen->Controller();
    c.OnCopyProgress(media::CP_EVT_START, 0, 0, "");
    for (const char* name : {"\\NAVI\\map1.dat", "\\NAVI\\map2.dat"}) {
        c.OnCopyProgress(media::CP_EVT_FILE_BEGIN, 0, 0, name);
        c.OnCopyProgress(media::CP_EVT_FILE_SIZE, 52428800, 0, name);
        c.OnCopyProgress(media::CP_EVT_BYTES, 52428800, 0, "");
        c.OnCopyProgress(media::CP_EVT_FILE_DONE, 52428800, 0, name);
    }
    c.OnCopyProgress(media::CP_EVT_FILE_BEGIN, 0, 0, "\\NAVI\\map3.dat");
    c.OnCopyProgress(media::CP_EVT_FILE_SIZE, 52428800, 0, "\\NAVI\\map3.dat");
    c.OnCopyProgress(media::CP_EVT_BYTES, 10485760, 0, "");
    Save(7);
    EXPECT_EQ(Services().installs.size(), 1u);
    EXPECT_EQ(c.View().filesCopied, 2);
}

// After the last file the copy reads everything back: the screen says "검증 중" with the phase's
// own percentage and time estimate. Kept as /tmp/update-verify.png.
TEST_F(UpdateRenderTest, VerifyingAfterTheCopy) {
    CopyStarted();
    auto& c = screen->Controller();
    c.OnCopyProgress(media::CP_EVT_START, 0, 0, "");
    for (const char* name : {"\\NAVI\\map1.dat", "\\NAVI\\map2.dat", "\\NAVI\\map3.dat"}) {
        c.OnCopyProgress(media::CP_EVT_FILE_BEGIN, 0, 0, name);
        c.OnCopyProgress(media::CP_EVT_FILE_SIZE, 52428800, 0, name);
        c.OnCopyProgress(media::CP_EVT_BYTES, 52428800, 0, "");
        c.OnCopyProgress(media::CP_EVT_FILE_DONE, 52428800, 0, name);
    }
    c.OnCopyProgress(media::CP_EVT_VERIFY_START, 3, 0, "");
    Services().tick = 1000;
    c.OnCopyProgress(media::CP_EVT_VERIFY_BYTES, 0, 0, "");
    Services().tick = 5000; // 40 MB read back in 4 s: 10 MB/s, 110 MB to go
    c.OnCopyProgress(media::CP_EVT_VERIFY_BYTES, 41943040, 0, "");
    ASSERT_EQ(screen->Controller().GetCurrentUpdateState(), 7);
    SaveAs("update-verify");
    const workflow::ProgressView v = c.View();
    EXPECT_TRUE(v.verifying);
    EXPECT_EQ(v.verifiedBytes, 41943040u);
    EXPECT_EQ(v.speedText, "10.00 MB/sec,  11초");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({385, 386, 845, 430}, 0x83382D), 40); // "검증 중 (26%)"
}

// The medium's versions beside the latest, and the widest numbers the bar lines can carry: every
// text keeps out of the bars and inside the progress card. Kept as /tmp/update-long.png.
TEST_F(UpdateRenderTest, VersionsAndLongNumbersStayInTheirPlaces) {
    DeclareCard('E', "card");
    Versions("ALDER.STD_H.2020.1.0.AL-24", "25.06.01");
    constexpr uint64_t kGiB = 1073741824;
    Services().totals = {1000 * kGiB, 1000, 1, 999 * kGiB, 999, 0};
    Open();
    screen->OnTick();
    Click(DLG_CAR_INFO::kFormatOnId); // clear instead of formatting: no question to answer
    Click(DLG_CAR_INFO::kMainId);
    Event(download::DL_EVT_TOTAL, kGiB - 1, "map1000.dat");
    Event(download::DL_EVT_BYTES, kGiB - 2);
    Event(download::DL_EVT_FILE_BEGIN, kGiB - 2, "map1000.dat");
    SaveAs("update-long");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    // The texts' own colours never reach into the bars (x 604 to 774) nor past the card (x 852).
    EXPECT_EQ(CountNear({604, 475, 774, 505}, 0xFF5A00) + CountNear({604, 475, 774, 505}, 0x82382C), 0);
    EXPECT_EQ(CountNear({852, 470, 900, 510}, 0xFF5A00), 0);
    EXPECT_GT(CountNear({776, 493, 852, 505}, 0xFF5A00), 20); // the file count is there
    // Both columns of versions: the medium's in white, the latest in mint.
    EXPECT_GT(CountNear({464, 295, 660, 335}, 0xFFFFFF), 40);
    EXPECT_GT(CountNear({666, 295, 862, 335}, 0x35FFC4), 40);
}

} // namespace
} // namespace updatetest

namespace updatetest {
namespace {

// The medium could not be read while clearing: the screen stays with "재시도" on the main button.
TEST_F(UpdateRenderTest, RetryAfterAnUnreadableMedium) {
    DeclareCard('E', "card");
    Services().totals = {3u * 52428800, 3, 0, 3u * 52428800, 3, 0};
    Services().fetchResult = 0;
    Open();
    screen->OnTick();
    Click(DLG_CAR_INFO::kFormatOnId);
    Click(DLG_CAR_INFO::kMainId);
    screen->Controller().OnMediaOutcome(media::ClearOutcome{media::ClearResult::kNoFreeSpaceInfo});
    host.script.push_back([] { UI_EndModal(UI_GetCurrent(), 1); }); // the popup's OK
    screen->OnTick();
    EXPECT_EQ(screen->MainButtonText(), "재시도");
    Save(4);
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({560, 436, 680, 466}, 0xFFFFFF), 30); // the retry text on the button
}

// A broken connection: the status line says that the download resumes by itself and when, the main
// button that it resumes, and the busy strip stands still; after the last retry the box (titled
// with the program's name) and the status say that the user resumes.
TEST_F(UpdateRenderTest, ABrokenConnectionSaysWhatHappens) {
    Downloading();
    Event(download::DL_EVT_PAUSED, 0);
    Event(download::DL_EVT_ERROR, static_cast<uint64_t>(download::DL_ERR_CONNECT));
    screen->Controller().OnBatchStoppedPaused(1);
    screen->OnTick(); // the retry is timed
    EXPECT_EQ(screen->MainButtonText(), "이어받기");
    const workflow::ProgressView v = screen->Controller().View();
    EXPECT_EQ(v.pause, workflow::PauseCause::kRetrying);
    EXPECT_FALSE(v.moving);
    SaveAs("update-retrying");
    const int status = CountNear({385, 386, 845, 430}, 0x83382D);
    const int button = CountNear({560, 436, 680, 466}, 0xFFFFFF);

    // Three retries fail: the box tells it once, then the screen waits for the user.
    std::string box;
    host.script.push_back([&box] {
        if (auto* b = dynamic_cast<CMessageBoxDlg*>(UI_GetCurrent()))
            box = b->Title() + "|" + b->Line(0);
        UI_EndModal(UI_GetCurrent(), CMessageBoxDlg::IDOK);
    });
    for (int retry = 0; retry < 3; ++retry) {
        Services().tick += 4000;
        screen->OnTick(); // resumes
        Event(download::DL_EVT_PAUSED, 0);
        Event(download::DL_EVT_ERROR, static_cast<uint64_t>(download::DL_ERR_CONNECT));
        screen->Controller().OnBatchStoppedPaused(1);
        screen->OnTick();
    }
    EXPECT_EQ(box, "미레보|서버 연결이 원활치 않아 다운로드가 멈추었습니다.");
    EXPECT_EQ(screen->Controller().View().pause, workflow::PauseCause::kFailed);
    EXPECT_EQ(screen->Controller().GetCurrentUpdateState(), workflow::CURRENT_STATE_DOWNLOAD_PAUSE);
    SaveAs("update-stopped");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(status, 40);
    EXPECT_GT(button, 30);
}

// A medium that holds the latest versions already: the screen says so as soon as the versions are
// known, the whole sentence inside the status line, beside the medium's and the latest versions.
TEST_F(UpdateRenderTest, ACurrentMediumIsToldAtOnce) {
    DeclareCard('E', "card");
    Versions("ALDER.STD_H.2024.1.0.AL-24", "26.12.01");
    Services().mediumCurrent = true;
    Open();
    screen->OnTick();
    EXPECT_TRUE(screen->Controller().View().upToDate);
    SaveAs("update-current");
    if (!m_skin.skinned || !m_skin.font)
        GTEST_SKIP() << "skin pack or font not built";
    EXPECT_GT(CountNear({385, 386, 845, 430}, 0x83382D), 100);
    // Nothing of it runs past the status line's ends.
    EXPECT_EQ(CountNear({300, 386, 384, 430}, 0x83382D) + CountNear({846, 386, 900, 430}, 0x83382D), 0);
}

} // namespace
} // namespace updatetest
