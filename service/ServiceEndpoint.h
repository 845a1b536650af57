#pragma once
// Where and as whom the updater talks to the update service, and how its transfers behave. Built
// once from the settings by the composition root (or mirevo-cli, after its options) and given to
// the service calls here and to every downloader when it is made; neither reads the settings.
//
// Threads: set before any worker starts (tests set it between runs); read from any thread.
#include <cstdint>
#include <string>

namespace service {

struct ServiceEndpoint {
    std::string scheme = "https";                       // "http" when "SSL" is exactly "0"
    std::string host;                                   // "UPDATE_SERVER_URL", host[:port]
    std::string caFile;                                 // an extra CA bundle; empty: the system's only
    std::string mode;                                   // "MODE", sent with the calls
    std::string installationId = "0000-0000-0000-0000"; // "UUID"
    int programVersion = 0;                             // reported with the session and the result
    int parallelDownloads = 1;                          // transfers at once (1 … 16)
    uint64_t minDownloadSpeed = 8192;                   // bytes per second; 0: none

    // "scheme://host/" + the path after the host.
    std::string Address(const std::string& pathAfterHost) const;
};

// The endpoint of the service calls from now on.
void SetServiceEndpoint(const ServiceEndpoint& endpoint);
ServiceEndpoint CurrentServiceEndpoint();

} // namespace service
