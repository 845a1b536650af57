#pragma once
// The calls that carry the session's token. A server that lost the session (it restarted, or the
// session expired) answers 401 to every later call, the final report included; such a call opens a
// new session once and is repeated with the new token, which SessionToken.h then keeps for every later
// call.
#include "service/HttpServiceRequest.h"

#include <functional>
#include <string>

namespace service {

// Runs call(token); on a 401 runs call once more with a newer token: the one another call renewed
// meanwhile, else that of a session openSession opens now (it returns the new token, empty when
// none could be opened). Returns the last answer.
ServiceAnswer CallWithSession(const std::string& token,
                              const std::function<ServiceAnswer(const std::string&)>& call,
                              const std::function<std::string()>& openSession);

} // namespace service
