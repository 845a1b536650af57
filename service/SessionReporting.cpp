#include "service/SessionReporting.h"

#include "service/ServiceApi.h"
#include "service/SessionToken.h"

namespace service {

void ReportAndCloseSession(int code, const std::string& message, const std::string& token) {
    if (code != -1)
        NAVI_SVAPI_DOWNLOADED_RESULT(code, message);
    const std::string current = AccessToken(); // the report may have renewed the session
    if (!token.empty())
        NAVI_SVAPI_SESSION_DELETE(current.empty() ? token : current);
}

} // namespace service
