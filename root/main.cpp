// The composition root of MirevoQRNB: the one place that knows every layer and wires them.
#include "platform/VersionLine.h"
#include "root/CTrovaCNS_App.h"
#include "root/Wiring.h"

// The updater takes no options; "--version" alone answers without opening a window.
int main(int argc, char** argv) {
    if (platform::AsksForVersion(argc, argv))
        return platform::PrintVersion("MirevoQRNB");
    app::WireShell();
    app::CTrovaCNS_App application(app::MakeStartHooks(), app::MakeViewHooks());
    int exitCode = 0;
    if (!application.InitInstance(&exitCode)) {
        application.ExitInstance();
        return exitCode;
    }
    application.Run();
    return application.ExitInstance();
}
