/*
 * Runs a call with the given token and, after a 401, once more with a newer one. The stored token
 * decides whether a new session is needed, so openSession is expected to store what it returns.
 */
#include "service/SessionRenewal.h"

#include "base/DebugLog.h"
#include "service/SessionToken.h"

namespace service {

namespace {
constexpr long kUnauthorised = 401;
} // namespace

ServiceAnswer CallWithSession(const std::string& token,
                              const std::function<ServiceAnswer(const std::string&)>& call,
                              const std::function<std::string()>& openSession) {
    ServiceAnswer answer = call(token);
    if (answer.status != kUnauthorised)
        return answer;
    // A call made with a token that another call has renewed meanwhile needs no session of its own.
    const std::string current = AccessToken();
    // If the call used "A" and the store now holds "B", "B" is reused; if the store still holds
    // "A" or is empty, a session is opened.
    const bool renewedAlready = !current.empty() && current != token;
    const std::string renewed = renewedAlready ? current : openSession();
    base::LogBoth("[Session] the server lost the session (401); %s", renewed.empty()  ? "no new session"
                                                                     : renewedAlready ? "using the newer one"
                                                                                      : "new session");
    // Without a new token the caller gets the original 401 answer.
    if (renewed.empty())
        return answer;
    // A second 401 is returned as it is, which limits each use to two calls.
    return call(renewed);
}

} // namespace service
