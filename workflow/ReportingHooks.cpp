#include "workflow/ReportingHooks.h"

#include "app/Shell.h"
#include "base/AppPaths.h"
#include "service/HttpServiceRequest.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"
#include "service/UnsentReports.h"

namespace workflow {

namespace {

// The exit's calls run once the window is gone; a server that does not answer gets this long for
// each, then the program ends all the same.
constexpr long kExitCallSeconds = 10;

} // namespace

std::string UnsentReportsFolder() {
    return UI_AppPath("\\UnsentReports");
}

void ReportResult(int code, const std::string& message) {
    std::string unsent;
    service::NAVI_SVAPI_DOWNLOADED_RESULT(code, message, &unsent);
    if (!unsent.empty())
        service::KeepUnsentReport(UnsentReportsFolder(), unsent);
}

void InstallSessionReportingHooks() {
    app::ShellHooks& hooks = app::Hooks();
    hooks.reportResult = [](int code, const std::string& message) {
        service::ServiceCallTimeLimit limit(kExitCallSeconds);
        ReportResult(code, message);
    };
    // The report may have opened a new session (the server had lost the one the exit began with):
    // the newest one is the one to close.
    hooks.closeSession = [](const std::string& token) {
        service::ServiceCallTimeLimit limit(kExitCallSeconds);
        const std::string current = service::AccessToken();
        service::NAVI_SVAPI_SESSION_DELETE(current.empty() ? token : current);
    };
}

} // namespace workflow
