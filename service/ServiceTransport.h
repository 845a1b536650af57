#pragma once
// The seam between the service calls and the request layer. The calls send through
// SendServiceRequest, which is HttpServiceRequest unless a test put a recorder in its place.
#include <functional>
#include <string>

namespace service {

using ServiceTransport = std::function<std::string(const std::string& address, const std::string& referer,
                                                   const std::string& headers, const std::string& body, int verb)>;

// Replaces the transport (tests only; set before any call runs). An empty function restores
// HttpServiceRequest.
void SetServiceTransport(ServiceTransport transport);

std::string SendServiceRequest(const std::string& address, const std::string& referer, const std::string& headers,
                               const std::string& body, int verb);

}  // namespace service
