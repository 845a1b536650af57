#pragma once
// The screens' world: the media fixture machine (declared volumes), a screen buffer, a toolkit
// host, the tick clock at 250 ms, the wait popup registered, fake openers that record where the
// screens go, and main-screen hooks that fetch a fake catalogue and record the message boxes.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "screens/ScreenNavigation.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TestHost.h"

namespace screenstest {

// Every screen the tests saw opened, in order.
std::vector<screens::ScreenKind>& Opened();

// Two models: ALDER with STD, BIRCH with PRO.
void FillFakeCatalogue();

// Fetches run on the worker thread.
std::atomic<int>& Fetches();

struct MainHookLog {
    std::vector<std::string> retryQuestions; // "title|text"
    bool retryAnswer = false;                // true: "다시 시도"
    std::vector<std::string> popups;         // "title|text"
    int popupAnswer = 1;
    int programEnds = 0;
};
MainHookLog& HookLog();

class ScreensFixture : public mediatest::MediaFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A card on `letter`, with a firmware record naming model and submodel when given.
    std::string Card(char letter, const std::string& name, const std::string& firmwareLine = "");
    // One toolkit tick (the clock advances and the current view ticks).
    static void Tick();
    // Ticks until the condition holds or `limit` ticks passed; true when it held. The fetch worker
    // runs on its own thread, so the tick that sees it finished may come a little later.
    static bool TickUntil(const std::function<bool()>& done, int limit = 400);

    TestHost host;
};

} // namespace screenstest
