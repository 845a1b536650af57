#include "cli/CliSession.h"

#include "service/ServiceApi.h"
#include "service/ServiceEndpoint.h"

namespace cli {

CliSession::CliSession() : m_token(service::OpenSession(service::CurrentServiceEndpoint().installationId)) {}

CliSession::~CliSession() {
    if (!m_token.empty())
        service::NAVI_SVAPI_SESSION_DELETE(m_token);
}

} // namespace cli
