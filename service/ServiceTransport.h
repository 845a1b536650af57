#pragma once
// The seam between the service calls and the request layer. The calls send through
// SendServiceRequest, which is HttpServiceExchange unless a test put a recorder in its place.
#include "service/HttpServiceRequest.h"

#include <functional>
#include <string>

namespace service {

using ServiceTransport =
    std::function<ServiceAnswer(const std::string& address, const std::string& referer,
                                const std::string& headers, const std::string& body, int verb)>;

// Replaces the transport (tests only; set before any call runs). An empty function restores
// HttpServiceRequest.
void SetServiceTransport(ServiceTransport transport);

ServiceAnswer SendServiceCall(const std::string& address, const std::string& referer,
                              const std::string& headers, const std::string& body, int verb);
// The text of SendServiceCall.
std::string SendServiceRequest(const std::string& address, const std::string& referer,
                               const std::string& headers, const std::string& body, int verb);

} // namespace service
