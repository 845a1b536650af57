/*
 * Passes each service call either to an installed transport or to HttpServiceExchange. The
 * replaceable function sits in one static object that is read without a lock, so it must be set
 * while no call is running. SendServiceRequest drops the status; callers that must recognise a 401
 * or a 200 use SendServiceCall.
 */
#include "service/ServiceTransport.h"

namespace service {
namespace {

ServiceTransport& Transport() {
    static ServiceTransport transport;
    return transport;
}

} // namespace

void SetServiceTransport(ServiceTransport transport) {
    Transport() = std::move(transport);
}

ServiceAnswer SendServiceCall(const std::string& address, const std::string& referer,
                              const std::string& headers, const std::string& body, int verb) {
    const ServiceTransport& transport = Transport();
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    if (transport)
        return transport(address, referer, headers, body, verb);
    return HttpServiceExchange(address, referer, headers, body, verb);
}

std::string SendServiceRequest(const std::string& address, const std::string& referer,
                               const std::string& headers, const std::string& body, int verb) {
    return SendServiceCall(address, referer, headers, body, verb).text;
}

} // namespace service
