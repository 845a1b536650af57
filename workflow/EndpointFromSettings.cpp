/*
 * Builds a service endpoint field by field from the settings; the program version is the one value
 * that comes from the caller, not from the settings.
 */
#include "workflow/EndpointFromSettings.h"

namespace workflow {

service::ServiceEndpoint MakeServiceEndpoint(const app::Settings& settings, int programVersion) {
    service::ServiceEndpoint e;
    e.scheme = settings.scheme;
    e.host = settings.serverUrl;
    e.caFile = settings.caFile;
    e.mode = settings.mode;
    e.installationId = settings.uuid;
    e.programVersion = programVersion;
    e.parallelDownloads = settings.parallelDownloads;
    e.minDownloadSpeed = settings.minDownloadSpeed;
    return e;
}

} // namespace workflow
