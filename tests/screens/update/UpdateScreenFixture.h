#pragma once
// The update screen's world: the media fixture machine (declared volumes), a screen buffer, a
// toolkit host, a vehicle selection, recording screen openers and scripted controller services.
#include <string>
#include <vector>

#include "screens/ScreenNavigation.h"
#include "screens/update/DLG_CAR_INFO.h"
#include "tests/media/MediaTestSupport.h"
#include "tests/support/TestHost.h"
#include "workflow/controller/UpdateHooks.h"

namespace updatetest {

struct ServiceLog {
    int fetchResult = 1;
    bool mediumCurrent = false;
    workflow::ListTotals totals{300, 3, 3, 0, 0, 0};
    int downloadStarts = 0, pauses = 0, downloadStops = 0, workerStops = 0, prepares = 0;
    std::vector<std::string> installs;
    uint64_t tick = 0;
};
ServiceLog& Services();
std::vector<screens::ScreenKind>& Shown();

class UpdateScreenTest : public mediatest::MediaFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the screen with the scripted services.
    screens::DLG_CAR_INFO* Open();
    static workflow::UpdateServices ScriptedServices();
    void Click(int id);
    const UIBTN* Button(int id, int nth = 0);

    TestHost host;
    screens::DLG_CAR_INFO* screen = nullptr;
};

} // namespace updatetest
