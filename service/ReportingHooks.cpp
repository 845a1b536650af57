#include "service/ReportingHooks.h"

#include "app/Shell.h"
#include "service/HttpServiceRequest.h"
#include "service/ServiceApi.h"

namespace service {

namespace {

// The exit's calls run while the window waits for them; a server that does not answer gets this
// long for each, then the program ends all the same.
constexpr long kExitCallSeconds = 10;

} // namespace

void InstallSessionReportingHooks() {
    app::ShellHooks& hooks = app::Hooks();
    hooks.reportResult = [](int code, const std::string& message) {
        ServiceCallTimeLimit limit(kExitCallSeconds);
        NAVI_SVAPI_DOWNLOADED_RESULT(code, message);
    };
    hooks.closeSession = [](const std::string& token) {
        ServiceCallTimeLimit limit(kExitCallSeconds);
        NAVI_SVAPI_SESSION_DELETE(token);
    };
}

}  // namespace service
