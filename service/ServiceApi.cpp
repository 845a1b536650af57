/*
 * Composes the update service's requests and sends them through the transport seam. The model
 * list, latest version, file list and result report run inside CallWithSession, which may repeat
 * them once with a newer token after a 401. The downloader version, session create and session
 * delete go out once through SendServiceRequest. OpenSession stores the token that the report
 * starts from, so it has to run before the report can carry a session. Scheme, host and mode are
 * read from the current endpoint for each request.
 */
#include "service/ServiceApi.h"

#include "base/DebugLog.h"
#include "service/HttpServiceRequest.h"
#include "service/JsonAnswer.h"
#include "service/ResultBody.h"
#include "service/ServiceEndpoint.h"
#include "service/ServiceTransport.h"
#include "service/SessionRenewal.h"
#include "service/SessionToken.h"

#include <cstdio>

namespace service {

// Each header line ends in its own CRLF, so further lines such as TokenLine can simply be
// appended.
const char* const kServiceHeaders = "Content-type: application/json; charset=utf-8\r\n"
                                    "Accept-Language: ko-KR,en-US,en;q=0.5\r\n";

namespace {

// The report and the session delete are sent as POST; these lines name the method meant, PUT or
// DELETE.
const char* const kOverridePut = "X-HTTP-Method-Override:PUT\r\n";
const char* const kOverrideDelete = "X-HTTP-Method-Override:DELETE\r\n";

std::string ParseSessionToken(const std::string& answer) {
    Json::Value root;
    if (!ParseJson(answer, root))
        return {};
    std::string token;
    // An absent or null token and one of another type are treated alike: the caller gets an empty
    // string, which stands for "no session".
    if (ReadStringMember(root, "x-access-token", token) != MemberRead::kOk)
        return {};
    return token;
}

// The openSession step given to CallWithSession. Going through OpenSession also stores the new
// token, so later calls that read AccessToken() start with it.
std::string RenewSession() {
    return OpenSession(CurrentServiceEndpoint().installationId);
}

// A GET of a call that needs the session, renewed once when the server lost it.
std::string GetWithSession(const std::string& address, const std::string& token) {
    // A renewed token reaches SessionToken.h but not the caller's own copy. A caller that keeps
    // passing the old one gets another 401 first, after which CallWithSession picks up the stored
    // token.
    return CallWithSession(
               token,
               [&](const std::string& current) {
                   // The header block is built from the parameter, not from the outer token, so
                   // the repeated call carries the renewed one.
                   return SendServiceCall(address, "", std::string(kServiceHeaders) + TokenLine(current),
                                          ModeBody(), kVerbGet);
               },
               RenewSession)
        .text;
}

} // namespace

std::string ServiceAddress(const std::string& pathAfterHost) {
    // The path comes without a leading slash, because Address() puts one after the host.
    return CurrentServiceEndpoint().Address(pathAfterHost);
}

std::string ModeBody() {
    char body[512];
    std::snprintf(body, sizeof body, "{\"mode\":\"%s\"}", CurrentServiceEndpoint().mode.c_str());
    return body;
}

std::string TokenLine(const std::string& token) {
    return "x-access-token: " + token + "\r\n";
}

std::string NAVI_SVAPI_DOWNLOADER_VERSION() {
    UI_DebugLog("=== NAVI_SVAPI_DOWNLOADER_VERSION() START ====================, %d", __LINE__);
    std::string address = ServiceAddress("update/v1/downloader/latest");
    std::string body = ModeBody();
    UI_DebugLog("%s[%d]", address.c_str(), __LINE__);
    UI_DebugLog("%s[%d]", body.c_str(), __LINE__);
    std::string answer = SendServiceRequest(address, "", kServiceHeaders, body, kVerbGet);
    UI_DebugLog("%s[%d]", answer.c_str(), __LINE__);
    UI_DebugLog("=== NAVI_SVAPI_DOWNLOADER_VERSION() END ====================, %d", __LINE__);
    return answer;
}

// Sent without CallWithSession on purpose of order: renewal itself ends up here through
// OpenSession, so a 401 handled by renewal at this point would call itself again.
std::string NAVI_SVAPI_SESSION_CREATE(const std::string& uuid) {
    Json::Value root(Json::objectValue);
    root["uuid"] = uuid;
    // The version travels as a string, the same form as "client_version" in the report.
    root["version"] = std::to_string(CurrentServiceEndpoint().programVersion);
    std::string headers = std::string(kServiceHeaders) + "\r\n";
    return SendServiceRequest(ServiceAddress("update/v1/server/session"), "", headers, WriteStyledJson(root),
                              kVerbPost);
}

std::string NAVI_SVAPI_MODEL_LIST(const std::string& token) {
    UI_DebugLog("=== NAVI_SVAPI_MODEL_LIST() START ====================, %d", __LINE__);
    std::string address = ServiceAddress("update/v1/model/list");
    UI_DebugLog("%s[%d]", address.c_str(), __LINE__);
    std::string answer = GetWithSession(address, token);
    UI_DebugLog("%s[%d]", answer.c_str(), __LINE__);
    UI_DebugLog("=== NAVI_SVAPI_MODEL_LIST() END ====================, %d", __LINE__);
    return answer;
}

std::string NAVI_SVAPI_VERSION_NEW(const std::string& modelCode, const std::string& submodelCode,
                                   const std::string& token) {
    base::TimedLog("    NAVI_SVAPI_VERSION_NEW  model:%s, submodel:%s \n", modelCode.c_str(),
                   submodelCode.c_str());
    UI_DebugLog("=== NAVI_SVAPI_VERSION_NEW() START ====================, %s,%s[%d]", modelCode.c_str(),
                submodelCode.c_str(), __LINE__);
    // The codes go in as they are: the request layer percent-encodes the whole address once.
    std::string address = ServiceAddress("update/v1/model/" + modelCode + "/" + submodelCode + "/latest");
    UI_DebugLog("%s[%d]", address.c_str(), __LINE__);
    std::string answer = GetWithSession(address, token);
    UI_DebugLog("%s[%d]", answer.c_str(), __LINE__);
    UI_DebugLog("=== NAVI_SVAPI_VERSION_NEW() END ====================, %d", __LINE__);
    return answer;
}

std::string NAVI_SVAPI_FILE_LIST(int kind, const std::string& updateId, const std::string& token) {
    // Checked before any address is built. The empty result looks the same to the caller as a
    // request that got no answer text.
    if (kind != 0 && kind != 1) {
        UI_DebugLog("Error: The file type is unknown[%d]", kind);
        return {};
    }
    UI_DebugLog("=== NAVI_SVAPI_FILE_LIST() START ====================, %d", __LINE__);
    // With updateId "12", kind 0 gives "update/v1/updates/12/firmware/files" and kind 1
    // "update/v1/updates/12/map/files".
    std::string address =
        ServiceAddress("update/v1/updates/" + updateId + (kind == 0 ? "/firmware/files" : "/map/files"));
    UI_DebugLog("%s[%d]", address.c_str(), __LINE__);
    std::string answer = GetWithSession(address, token);
    UI_DebugLog("%s[%d]", answer.c_str(), __LINE__);
    UI_DebugLog("=== NAVI_SVAPI_FILE_LIST() END ====================, %d", __LINE__);
    return answer;
}

namespace {

// The report's call, in a session renewed when the server lost it.
ServiceAnswer SendResultBody(const std::string& address, const std::string& body) {
    // The token is read from the store here rather than passed in, so a session renewed by an
    // earlier call is used at once. Only the token line changes on a repeat; the body, with its
    // end time, stays the same.
    return CallWithSession(
        AccessToken(),
        [&](const std::string& token) {
            return SendServiceCall(
                address, "", std::string(kServiceHeaders) + kOverridePut + TokenLine(token), body, kVerbPost);
        },
        RenewSession);
}

} // namespace

std::string NAVI_SVAPI_DOWNLOADED_RESULT(int result, const std::string& message, std::string* unsent) {
    UI_DebugLog("=== NAVI_SVAPI_DOWNLOADED_RESULT() START ====================, %d", __LINE__);
    std::string address = ServiceAddress("update/v1/server/session/status");
    UI_DebugLog("%s[%d]", address.c_str(), __LINE__);
    // Building the body also writes the end time into the facts. It is built once and kept, so
    // that the text handed out through unsent is exactly the one that was sent.
    const std::string body = BuildResultBody(result, message);
    const ServiceAnswer sent = SendResultBody(address, body);
    // Any status but 200 counts as not taken, including a 401 that remained after the renewal. The
    // answer text is returned in either case, so a caller learns of the failure through unsent,
    // which is written only here.
    if (sent.status != 200) {
        base::LogBoth("[NAVI_SVAPI_DOWNLOADED_RESULT] not taken (status %ld): result %d, %s", sent.status,
                      result, message.c_str());
        if (unsent)
            *unsent = body;
    }
    const std::string& answer = sent.text;
    UI_DebugLog("%s[%d]", answer.c_str(), __LINE__);
    UI_DebugLog("=== NAVI_SVAPI_DOWNLOADED_RESULT() END ====================, %d", __LINE__);
    return answer;
}

// Takes a finished body and leaves the facts alone, so a report kept from an earlier run is sent
// with its own versions and times.
bool SendResultReport(const std::string& body) {
    return SendResultBody(ServiceAddress("update/v1/server/session/status"), body).status == 200;
}

std::string OpenSession(const std::string& uuid) {
    std::string token = ParseSessionToken(NAVI_SVAPI_SESSION_CREATE(uuid));
    // A failed create stores the empty token too. The next call that meets a 401 then finds no
    // newer token to reuse and tries to open a session again.
    SetAccessToken(token);
    return token;
}

std::string NAVI_SVAPI_SESSION_DELETE(const std::string& token) {
    std::string headers = std::string(kServiceHeaders) + kOverrideDelete + TokenLine(token);
    // A 401 is not renewed here, so closing a session that the server has already lost does not
    // open another.
    return SendServiceRequest(ServiceAddress("update/v1/server/session"), "", headers, "", kVerbPost);
}

} // namespace service
