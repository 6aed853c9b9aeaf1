#pragma once
// HTTPS exchanges through libcurl for the online speech service: certificates and host names
// always verified, connections kept open between requests, time-outs, a bound on the answer's
// size, and retries with back-off for the failures that pass (429, 5xx, time-outs, dropped
// connections). Several requests may be in flight at once; answers are handed over in order.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cancellation.h"

namespace sorrelin::platform {

struct HttpSettings {
    std::chrono::milliseconds connectTimeout{10'000};
    // For one whole exchange, from connecting to the last byte of the answer.
    std::chrono::milliseconds requestTimeout{30'000};
    // An answer that arrives slower than this many bytes a second for `stallTime` is a stall,
    // found before the whole exchange's time-out runs out.
    long stallBytesPerSecond = 1;
    std::chrono::seconds stallTime{10};
    // No answer of the speech service comes near this; anything bigger is not speech.
    std::size_t maxAnswerBytes = 16u << 20;
    // Retries after the first attempt, for 429, 5xx, time-outs and dropped connections.
    int retries = 4;
    // The wait before the first retry; it doubles for each further one, up to `maxBackoff`,
    // and is drawn at random between half and all of that, so that clients that failed
    // together do not come back together.
    std::chrono::milliseconds firstBackoff{500};
    std::chrono::milliseconds maxBackoff{8'000};
    // A server's Retry-After is followed up to this long.
    std::chrono::milliseconds maxRetryAfter{30'000};
    // Loopback services are reached directly, never through the system's proxy.
    bool bypassProxy = false;
    // Sent with every request, besides the content type.
    std::string userAgent = "Sorrelin";
    std::vector<std::string> headers;
    // After an answer that says the service is overloaded or limiting this client (429, 503),
    // the whole transport slows down for `slowdownTime`: at most half as many requests in
    // flight as before (down to one), each new request at least `slowdownGap` after the one
    // before. Another such answer starts the time again.
    std::chrono::milliseconds slowdownTime{60'000};
    std::chrono::milliseconds slowdownGap{1'000};
};

struct HttpFailure {
    enum class Kind {
        CannotConnect,  // no route, refused, name not found: not retried
        TimedOut,       // no complete answer in time, after every retry
        Dropped,        // the connection broke off, after every retry
        Status,         // an answer with a status other than 2xx (after retries for 429, 5xx)
        TooLarge,       // the answer exceeded maxAnswerBytes
        Insecure,       // the server's certificate or host name was not accepted
        Limited,        // a redirect to the service's "sorry" (captcha) page: this computer is
                        // being limited
        Other
    };
    Kind kind = Kind::Other;
    long status = 0;     // for Status
    int attempts = 0;    // how many times the request was sent
    std::string detail;  // libcurl's account, which names hosts and ports, never the body
};

class HttpTransport {
public:
    // `inFlight` (at least 1) is how many requests may be under way at once.
    HttpTransport(HttpSettings settings, std::size_t inFlight);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    using Delivery = std::function<void(std::size_t index, std::string&& answer)>;

    // POSTs each of `bodies` to `url` and hands the body of each 2xx answer to `deliver`, in
    // the order of `bodies`, however the answers arrive. Stops at the first request that fails
    // for good and returns that failure; an exception from `deliver` also stops everything and
    // passes through. Soon after `stop` is requested, every exchange under way is aborted and
    // Cancelled is thrown.
    std::optional<HttpFailure> postAll(const std::string& url, std::string_view contentType,
                                       const std::vector<std::string>& bodies,
                                       const Delivery& deliver, const CancelToken* stop = nullptr);

    // How many requests may be in flight now, and whether the transport is slowed down after
    // the service asked it to.
    std::size_t allowedInFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sorrelin::platform
