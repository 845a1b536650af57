#pragma once
// The seven calls of the update service under "/update/v1/". Each builds its address, header block
// and body from the service endpoint (ServiceEndpoint.h), sends them through SendServiceRequest and returns
// the answer text unchanged (empty when there is none). The calls do not parse their answers.
//
// Threads: the session and model-list calls run on the catalogue loader's worker, the others on
// the user-interface thread (or the command-line tool's one thread).
#include <string>

namespace service {

// "Content-type: application/json; charset=utf-8\r\nAccept-Language: ko-KR,en-US,en;q=0.5\r\n"
extern const char* const kServiceHeaders;

// Address prefix "%s://%s/" filled with scheme and host of the endpoint.
std::string ServiceAddress(const std::string& pathAfterHost);
// "{\"mode\":\"%s\"}" with the endpoint's mode.
std::string ModeBody();
// "x-access-token: " + token + "\r\n" (sent even when the token is empty).
std::string TokenLine(const std::string& token);

std::string NAVI_SVAPI_DOWNLOADER_VERSION();
std::string NAVI_SVAPI_SESSION_CREATE(const std::string& uuid);
std::string NAVI_SVAPI_MODEL_LIST(const std::string& token);
std::string NAVI_SVAPI_VERSION_NEW(const std::string& modelCode, const std::string& submodelCode,
                                   const std::string& token);
// kind 0 firmware, 1 map; any other kind logs "Error: The file type is unknown[%d]" and sends nothing.
std::string NAVI_SVAPI_FILE_LIST(int kind, const std::string& updateId, const std::string& token);
// Every value but code and message comes from the run's facts (UpdateFacts.h) or the endpoint (see
// ResultBody.h); the token line carries the session's token (SessionToken.h).
// unsent: receives the report's body when the server did not take it (to keep for a later run,
// UnsentReports.h), else is left empty.
std::string NAVI_SVAPI_DOWNLOADED_RESULT(int result, const std::string& message,
                                         std::string* unsent = nullptr);
// Sends a result report's body (BuildResultBody, or one kept from an earlier run); true when the
// server took it.
bool SendResultReport(const std::string& body);
std::string NAVI_SVAPI_SESSION_DELETE(const std::string& token);

// NAVI_SVAPI_SESSION_CREATE with the installation identifier; keeps the answer's token (its member
// "x-access-token", or an empty one when the answer is not JSON, lacks it or holds another type)
// as the session's token (SessionToken.h) and returns it. The catalogue loader and the
// command-line tool open the run's session with it; a call that finds its session lost opens the
// next one with it.
std::string OpenSession(const std::string& uuid);

} // namespace service
