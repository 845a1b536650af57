#include "service/ReportingHooks.h"

#include "app/Shell.h"
#include "service/ServiceApi.h"

namespace service {

void InstallSessionReportingHooks() {
    app::ShellHooks& hooks = app::Hooks();
    hooks.reportResult = [](int code, const std::string& message) { NAVI_SVAPI_DOWNLOADED_RESULT(code, message); };
    hooks.closeSession = [](const std::string& token) { NAVI_SVAPI_SESSION_DELETE(token); };
}

}  // namespace service
