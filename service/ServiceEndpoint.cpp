#include "service/ServiceEndpoint.h"

#include <mutex>

namespace service {
namespace {

std::mutex g_mutex; // guards g_endpoint: tests set it again between runs while no call runs
ServiceEndpoint g_endpoint;

} // namespace

std::string ServiceEndpoint::Address(const std::string& pathAfterHost) const {
    return scheme + "://" + host + "/" + pathAfterHost;
}

void SetServiceEndpoint(const ServiceEndpoint& endpoint) {
    std::lock_guard lock(g_mutex);
    g_endpoint = endpoint;
}

ServiceEndpoint CurrentServiceEndpoint() {
    std::lock_guard lock(g_mutex);
    return g_endpoint;
}

} // namespace service
