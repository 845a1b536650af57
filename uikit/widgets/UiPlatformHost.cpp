/*
 * Forwards the toolkit's window services to the platform calls once UI_UsePlatformHost has
 * installed the single host object.
 */
#include "uikit/widgets/UiPlatformHost.h"

#include "platform/Ui.h"
#include "uikit/widgets/UiHost.h"

namespace {

class PlatformHost final : public UiHost {
  public:
    void SetTimer(uint32_t id, int periodMs) override { platform::UiSetTimer(id, periodMs, true); }
    void KillTimer(uint32_t id) override { platform::UiKillTimer(id); }
    void RunNested(const std::function<bool()>& done) override { platform::UiRunNested(done); }
    void Minimise() override { platform::UiMinimise(); }
    bool HasMouseCapture() override { return platform::UiHasMouseCapture(); }
};

// Has static lifetime because UI_SetHost keeps only the pointer.
PlatformHost g_platformHost;

} // namespace

void UI_UsePlatformHost() {
    UI_SetHost(&g_platformHost);
}
