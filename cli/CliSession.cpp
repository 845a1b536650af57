#include "cli/CliSession.h"

#include "app/AppState.h"
#include "service/ServiceApi.h"
#include "service/SessionReporting.h"

namespace cli {

CliSession::CliSession() : m_token(service::OpenSession(app::App().settings.uuid)) {}

CliSession::~CliSession() {
    if (!m_token.empty())
        service::NAVI_SVAPI_SESSION_DELETE(m_token);
}

} // namespace cli
