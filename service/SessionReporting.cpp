#include "service/SessionReporting.h"

#include "service/JsonAnswer.h"
#include "service/ServiceApi.h"
#include "service/SessionToken.h"

namespace service {

std::string ParseSessionToken(const std::string& answer) {
    Json::Value root;
    if (!ParseJson(answer, root))
        return {};
    std::string token;
    if (ReadStringMember(root, "x-access-token", token) != MemberRead::kOk)
        return {};
    return token;
}

std::string OpenSession(const std::string& uuid) {
    std::string token = ParseSessionToken(NAVI_SVAPI_SESSION_CREATE(uuid));
    SetAccessToken(token);
    return token;
}

void ReportAndCloseSession(int code, const std::string& message, const std::string& token) {
    if (code != -1)
        NAVI_SVAPI_DOWNLOADED_RESULT(code, message);
    const std::string current = AccessToken(); // the report may have renewed the session
    if (!token.empty())
        NAVI_SVAPI_SESSION_DELETE(current.empty() ? token : current);
}

} // namespace service
