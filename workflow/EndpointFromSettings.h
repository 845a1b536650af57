#pragma once
// The service endpoint the settings name: made once by the composition root (and by mirevo-cli
// after its options), so that neither the service calls nor the downloaders read the settings.
#include "app/Settings.h"
#include "service/ServiceEndpoint.h"

namespace workflow {

service::ServiceEndpoint MakeServiceEndpoint(const app::Settings& settings, int programVersion);

} // namespace workflow
