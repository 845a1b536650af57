#include "cli/CliSession.h"

#include "service/HttpServiceRequest.h"
#include "service/ServiceApi.h"
#include "service/ServiceEndpoint.h"

namespace cli {
namespace {
constexpr long kCloseSeconds = 5;
} // namespace

CliSession::CliSession() : m_token(service::OpenSession(service::CurrentServiceEndpoint().installationId)) {}

CliSession::~CliSession() {
    if (m_token.empty())
        return;
    // Also after Ctrl-C: the server keeps no session we left open, but waits no longer than this.
    service::ServiceCallTimeLimit limit(kCloseSeconds);
    service::NAVI_SVAPI_SESSION_DELETE(m_token);
}

} // namespace cli
