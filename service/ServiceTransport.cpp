#include "service/ServiceTransport.h"

#include "service/HttpServiceRequest.h"

namespace service {
namespace {

ServiceTransport& Transport() {
    static ServiceTransport transport;
    return transport;
}

}  // namespace

void SetServiceTransport(ServiceTransport transport) { Transport() = std::move(transport); }

std::string SendServiceRequest(const std::string& address, const std::string& referer, const std::string& headers,
                               const std::string& body, int verb) {
    const ServiceTransport& transport = Transport();
    if (transport) return transport(address, referer, headers, body, verb);
    return HttpServiceRequest(address, referer, headers, body, verb);
}

}  // namespace service
