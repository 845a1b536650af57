#pragma once
// The one operation behind every service call: a complete HTTP(S) exchange that returns the
// answer body as narrow text, or an empty text when there is no usable answer (transport failure
// or any status but 200; a really empty body cannot be told apart). Blocking, stateless, safe to
// call on several threads at once; never throws and never shows a message. A transport failure
// writes "Error (CInternetException) [%d] : %s" to the debugger output (standard error).
#include <string>

namespace service {

enum HttpVerb : int {
    kVerbPost = 0,
    kVerbGet = 1,
    kVerbHead = 2,
    kVerbPut = 3,
    kVerbLink = 4,
    kVerbDelete = 5,
    kVerbUnlink = 6,
};

// The verb text of a code ("POST" for codes outside the table).
const char* HttpVerbText(int verb);

// An exchange's outcome: the HTTP status (0 when no complete answer arrived) and the decoded text,
// which is empty unless the status is 200.
struct ServiceAnswer {
    long status = 0;
    std::string text;
    ServiceAnswer() = default;
    ServiceAnswer(long statusCode, std::string answer) : status(statusCode), text(std::move(answer)) {}
    // A bare text is a 200 answer; an empty one is no answer at all.
    ServiceAnswer(std::string answer) : status(answer.empty() ? 0 : 200), text(std::move(answer)) {}
    ServiceAnswer(const char* answer) : ServiceAnswer(std::string(answer)) {}
};

// address: scheme://host[:port]/path (converted to UTF-8 and percent-encoded here);
// headers: lines each ended by CR LF; body: sent with its terminating zero byte as last byte.
ServiceAnswer HttpServiceExchange(const std::string& address, const std::string& referer,
                                  const std::string& headers, const std::string& body, int verb);
// The text of HttpServiceExchange.
std::string HttpServiceRequest(const std::string& address, const std::string& referer,
                               const std::string& headers, const std::string& body, int verb);

// Turns a 200 answer into the program's text: CR bytes dropped, lines joined without separator,
// each line decoded as UTF-8 when the lower-cased raw headers name "charset=utf-8", else as the
// narrow code page, and encoded in the narrow code page. Exposed for tests.
std::string DecodeServiceAnswer(const std::string& rawHeaders, const std::string& body);

// While one lives, the service calls of its thread get a limit on the whole exchange (seconds)
// instead of the usual deadline, and an interrupt (Ctrl-C, SIGTERM) no longer cuts them short.
// The calls at the program's end use it: a closing program must not wait for a stalled server, and
// its last report or session close must not be lost to the signal that ended it.
class ServiceCallTimeLimit {
  public:
    explicit ServiceCallTimeLimit(long seconds);
    ~ServiceCallTimeLimit();
    ServiceCallTimeLimit(const ServiceCallTimeLimit&) = delete;
    ServiceCallTimeLimit& operator=(const ServiceCallTimeLimit&) = delete;

  private:
    long m_previous;
};

// The largest answer kept; a longer one counts as no answer, so an endless body cannot exhaust
// memory before the time-outs end it.
constexpr size_t kMaxServiceAnswerBytes = 32u << 20;

} // namespace service
