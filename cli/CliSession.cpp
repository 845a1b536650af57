#include "cli/CliSession.h"

#include "service/HttpServiceRequest.h"
#include "service/ServiceApi.h"
#include "service/ServiceEndpoint.h"
#include "service/UnsentReports.h"
#include "workflow/ReportingHooks.h"

namespace cli {
namespace {
constexpr long kCloseSeconds = 5;
} // namespace

CliSession::CliSession() : m_token(service::OpenSession(service::CurrentServiceEndpoint().installationId)) {
    // The server answers: what an earlier run could not tell it goes now.
    if (!m_token.empty())
        service::SendKeptReports(workflow::UnsentReportsFolder());
}

CliSession::~CliSession() {
    CloseSession(m_token);
}

void CloseSession(const std::string& token) {
    if (token.empty())
        return;
    service::ServiceCallTimeLimit limit(kCloseSeconds);
    service::NAVI_SVAPI_SESSION_DELETE(token);
}

} // namespace cli
