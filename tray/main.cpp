// MirevoQRNB_TrayApp: the tray companion that starts the updater on request and when a medium of
// the served vehicle lines is plugged in.
#include "platform/VersionLine.h"
#include "tray/CMirevo_TrayAppApp.h"

int main(int argc, char** argv) {
    if (platform::AsksForVersion(argc, argv))
        return platform::PrintVersion("MirevoQRNB_TrayApp");
    return tray::CMirevo_TrayAppApp().InitInstance(argc, argv);
}
