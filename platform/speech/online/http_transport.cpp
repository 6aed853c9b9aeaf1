/*
 * Posts a list of bodies to one address over several parallel libcurl transfers and hands the
 * answers over in the order of the bodies. One thread drives everything: postAll() starts requests
 * in free slots, lets libcurl work, judges each finished transfer and then delivers, retries or
 * gives up. Answers that arrive early wait in a map, whose size is bounded by a window of requests
 * ahead of the next delivery. A 429 or 503 lowers the number of parallel requests and spaces their
 * starts for a while, and this state lives in Impl, across calls.
 */
#include "platform/speech/online/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <random>

#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// curl_global_init is not thread-safe, so it runs once, on first use.
void startCurl() {
    // The static keeps the result, so after a failed start each later call throws the same error
    // without trying again.
    static const CURLcode started = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (started != CURLE_OK)
        throw ServiceError(std::string("The network library libcurl could not start: ") +
                           curl_easy_strerror(started) + ".");
}

// One easy handle and the state of the exchange it carries. Handles live as long as the
// transport, so libcurl keeps their connections, DNS answers and TLS sessions for reuse.
struct Slot {
    CURL* easy = nullptr;
    // libcurl writes its message here during a transfer, so the buffer has to live as long as the
    // handle.
    char error[CURL_ERROR_SIZE] = {};
    // True while the handle is attached to the multi handle; the clean-up code relies on it.
    bool busy = false;
    // The place of this request's body in the list given to postAll(), and so of its answer in the
    // delivery order.
    std::size_t index = 0;
    // Sends of this body so far, the current one included.
    int attempts = 0;
    std::string answer;
    std::size_t maxAnswerBytes = 0;
    // Lets kindOf() tell a body refused for its size from other write errors, which reach it under
    // the same libcurl code.
    bool tooLarge = false;
    // The wait asked for by the latest answer's Retry-After header, if it had one that could be
    // read.
    std::optional<milliseconds> retryAfter;
};

// Called by libcurl for each piece of the body. The bytes counted are those after any content
// encoding is undone, so a small compressed answer cannot grow past the limit in memory.
std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* slot = static_cast<Slot*>(user);
    const std::size_t bytes = size * count;
    if (slot->answer.size() + bytes > slot->maxAnswerBytes) {
        slot->tooLarge = true;
        return 0;  // makes libcurl stop the transfer with CURLE_WRITE_ERROR
    }
    slot->answer.append(data, bytes);
    return bytes;
}

// A header line from libcurl still ends in a line break and may have spaces after the colon;
// either would make parseRetryAfter() fail to see a plain number.
std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// Retry-After holds either a number of seconds or an HTTP date.
std::optional<milliseconds> parseRetryAfter(const std::string& value) {
    if (value.empty()) return std::nullopt;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Ten digits or more become the longest wait there is instead of being converted;
        // retryDelay() then cuts it to maxRetryAfter.
        if (value.size() > 9) return milliseconds::max();
        return milliseconds(std::stol(value) * 1000);
    }
    const std::time_t when = curl_getdate(value.c_str(), nullptr);
    // curl_getdate gives -1 for text it cannot read as a date, and the header is then ignored.
    if (when < 0) return std::nullopt;
    const std::time_t now = std::time(nullptr);
    // A date already past means no extra wait, not a negative one.
    return milliseconds(when > now ? (when - now) * 1000 : 0);
}

// libcurl calls this once for each complete header line. The data has no terminating zero, so it
// is read only through its length.
std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* slot = static_cast<Slot*>(user);
    const std::size_t bytes = size * count;
    const std::string_view line(data, bytes);
    // Each answer (an interim one included) starts with its status line.
    if (line.starts_with("HTTP/")) slot->retryAfter.reset();
    constexpr std::string_view kName = "retry-after:";
    // Header names ignore case, and HTTP/2 sends them in lower case, so the received letters are
    // lowered before they are compared.
    if (line.size() > kName.size() &&
        std::equal(kName.begin(), kName.end(), line.begin(),
                   [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        slot->retryAfter = parseRetryAfter(trimmed(line.substr(kName.size())));
    // Any other number would make libcurl abort the transfer.
    return bytes;
}

// Sets one option and turns a refusal into an exception. curl_easy_setopt takes variable arguments
// and cannot convert them, so Value must be exactly the type the option reads, such as 1L and not
// 1 for a long.
template <typename Value>
void set(CURL* easy, CURLoption option, Value value) {
    const CURLcode result = curl_easy_setopt(easy, option, value);
    if (result != CURLE_OK)
        throw ServiceError(std::string("The network library libcurl refused a setting: ") +
                           curl_easy_strerror(result) + ".");
}

// Sets what stays the same for every request on this handle; address, headers and body are set for
// each send in postAll(). libcurl keeps pointers to the slot and its error buffer, so a slot must
// not move in memory afterwards.
void configure(Slot& slot, const HttpSettings& settings) {
    CURL* easy = slot.easy;
    set(easy, CURLOPT_NOSIGNAL, 1L);
    set(easy, CURLOPT_ERRORBUFFER, slot.error);
    set(easy, CURLOPT_PRIVATE, static_cast<void*>(&slot));
    // Text must never travel in the clear nor to an unproven host: no redirects (one could
    // lead to plain http), only the two web protocols, and full certificate checks.
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_FOLLOWLOCATION, 0L);
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    set(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.requestTimeout.count()));
    set(easy, CURLOPT_LOW_SPEED_LIMIT, settings.stallBytesPerSecond);
    set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTime.count()));
    set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(settings.maxAnswerBytes));
    set(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    // Several requests may share one HTTP/2 connection rather than each opening its own.
    set(easy, CURLOPT_PIPEWAIT, 1L);
    set(easy, CURLOPT_ACCEPT_ENCODING, "");
    set(easy, CURLOPT_USERAGENT, settings.userAgent.c_str());
    set(easy, CURLOPT_WRITEFUNCTION, &receiveBody);
    set(easy, CURLOPT_WRITEDATA, static_cast<void*>(&slot));
    set(easy, CURLOPT_HEADERFUNCTION, &receiveHeader);
    set(easy, CURLOPT_HEADERDATA, static_cast<void*>(&slot));
    // The star matches every host, so any proxy named in the environment is passed by.
    if (settings.bypassProxy) set(easy, CURLOPT_NOPROXY, "*");
    // Kept in the slot as well, because receiveBody() sees only the slot and has to stop a body
    // whose size was not announced.
    slot.maxAnswerBytes = settings.maxAnswerBytes;
}

// A request waiting to be sent (again).
struct Pending {
    std::size_t index;
    int attempts;  // sent so far
    // On the steady clock, so a change of the system time neither hurries nor delays a retry.
    Clock::time_point notBefore;
};

// What to do with a finished transfer. The failure describes the problem for Retry and Fail and
// means nothing for Deliver.
struct Verdict {
    enum class Next { Deliver, Retry, Fail } next;
    HttpFailure failure;
};

// Sorts libcurl's codes into the kinds a caller can act on. The kind also decides about retries:
// judge() repeats TimedOut and Dropped, while the other kinds given here end the whole call.
HttpFailure::Kind kindOf(CURLcode code, bool tooLarge) {
    using Kind = HttpFailure::Kind;
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Kind::CannotConnect;
        // Covers the connect limit, the limit for the whole request and a transfer slower than the
        // stall limit, which libcurl all reports with this code.
        case CURLE_OPERATION_TIMEDOUT:
            return Kind::TimedOut;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return Kind::Dropped;
        case CURLE_FILESIZE_EXCEEDED:
            return Kind::TooLarge;
        // libcurl gives this code when receiveBody() takes fewer bytes than offered, so the slot's
        // flag decides whether size was the cause.
        case CURLE_WRITE_ERROR:
            return tooLarge ? Kind::TooLarge : Kind::Other;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return Kind::Insecure;
        default:
            return Kind::Other;
    }
}

// Where a redirect leads when it leads to the page a service shows a client it limits.
bool redirectsToSorryPage(CURL* easy) {
    // The text belongs to the handle and must not be freed. As redirects are not followed, this is
    // the address one would have led to.
    char* location = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
        return false;
    std::string lower(location);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("/sorry") != std::string::npos || lower.find("captcha") != std::string::npos;
}

// Decides between delivery, another try and failure. With retries at 3, a passing problem is tried
// again after sends 1, 2 and 3, and the fourth send is the last.
Verdict judge(const Slot& slot, CURLcode code, int retries) {
    Verdict verdict{Verdict::Next::Fail, {}};
    HttpFailure& failure = verdict.failure;
    failure.attempts = slot.attempts;
    // Whether the problem may go away by itself, so that sending the same body again makes sense.
    bool passing = false;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(slot.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && status < 300) {
            verdict.next = Verdict::Next::Deliver;
            return verdict;
        }
        failure.status = status;
        // A redirect to such a page is reported at once as Limited and not retried; other
        // redirects are plain Status failures.
        if (status >= 300 && status < 400 && redirectsToSorryPage(slot.easy)) {
            failure.kind = HttpFailure::Kind::Limited;
            return verdict;
        }
        failure.kind = HttpFailure::Kind::Status;
        failure.status = status;
        // 429 and the server errors may pass; a 404, for example, would be the same next time.
        passing = status == 429 || status >= 500;
    } else {
        failure.kind = kindOf(code, slot.tooLarge);
        // libcurl does not fill the buffer for each error, so the general text for the code stands
        // in when it is empty.
        failure.detail = slot.error[0] ? slot.error : curl_easy_strerror(code);
        passing = failure.kind == HttpFailure::Kind::TimedOut ||
                  failure.kind == HttpFailure::Kind::Dropped;
    }
    if (passing && slot.attempts <= retries) verdict.next = Verdict::Next::Retry;
    return verdict;
}

// Whether an answer asks the client as a whole to slow down.
bool asksToSlowDown(CURL* easy, CURLcode code) {
    long status = 0;
    if (code != CURLE_OK || curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return false;
    return status == 429 || status == 503;
}

}  // namespace

// What outlives a single postAll(): the handles with their connections, and how far requests are
// slowed down. Nothing here is locked.
struct HttpTransport::Impl {
    HttpSettings settings;
    CURLM* multi = nullptr;
    // Held by pointer, so each Slot keeps the address libcurl was given even when the vector
    // grows.
    std::vector<std::unique_ptr<Slot>> slots;
    std::minstd_rand random{std::random_device{}()};

    // The slow-down after a 429 or 503, kept from one postAll to the next: the service limits
    // this client, not one chapter.
    std::size_t slowedInFlight = 0;  // 0: not slowed down
    Clock::time_point slowedUntil{};
    // When the latest request was started; the gap between slowed starts is measured from here.
    Clock::time_point lastStart{};

    std::size_t inFlightNow(Clock::time_point now) {
        // The slow-down is dropped when someone asks after it has run out, so the full number of
        // slots returns in one step.
        if (slowedInFlight != 0 && now >= slowedUntil) slowedInFlight = 0;
        return slowedInFlight != 0 ? slowedInFlight : slots.size();
    }
    // When the next request may start: at once unless slowed down.
    Clock::time_point nextStartAllowed(Clock::time_point now) {
        // The call comes first because it may clear an expired slow-down. slowedInFlight is tested
        // too, since with a single slot the slowed number equals the full one and the gap must
        // still be kept.
        if (inFlightNow(now) == slots.size() && slowedInFlight == 0) return now;
        return std::max(now, lastStart + settings.slowdownGap);
    }
    // Each complaint halves the current number and starts the period anew: from 8 slots, three
    // complaints in a row lead to 4, 2 and 1, and it stays at 1 after that.
    void slowDown(Clock::time_point now) {
        const std::size_t current = inFlightNow(now);
        slowedInFlight = std::max<std::size_t>(1, current / 2);
        slowedUntil = now + settings.slowdownTime;
    }

    // How long to wait before the retry that follows `attempts` sends.
    milliseconds retryDelay(int attempts, std::optional<milliseconds> retryAfter) {
        milliseconds backoff = settings.firstBackoff;
        // With a first wait of 1 s and a maximum of 5 s, sends 1 to 4 give 1, 2, 4 and 5 s after
        // the cut below. Stopping at the maximum also keeps the doubling from overflowing.
        for (int i = 1; i < attempts && backoff < settings.maxBackoff; ++i) backoff *= 2;
        backoff = std::min(backoff, settings.maxBackoff);
        // A random wait between half and all of the backoff keeps requests that failed together
        // from coming back together.
        std::uniform_int_distribution<long long> jitter(backoff.count() / 2, backoff.count());
        milliseconds delay(jitter(random));
        // The service's wish can only lengthen the wait, and only up to maxRetryAfter.
        if (retryAfter) delay = std::max(delay, std::min(*retryAfter, settings.maxRetryAfter));
        return delay;
    }
};

HttpTransport::HttpTransport(HttpSettings settings, std::size_t inFlight)
    : impl_(std::make_unique<Impl>()) {
    startCurl();
    impl_->settings = settings;
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw ServiceError("The network library libcurl could not start.");
    // Without at least one slot, postAll() could never send anything.
    inFlight = std::max<std::size_t>(inFlight, 1);
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(inFlight));
    // The connection cache is as large as the number of slots, so a connection can stay open for
    // reuse between requests.
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, static_cast<long>(inFlight));
    for (std::size_t i = 0; i < inFlight; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->easy = curl_easy_init();
        if (!slot->easy) throw ServiceError("The network library libcurl could not start.");
        // The slot is stored before it is configured, because configure() gives libcurl its
        // address.
        impl_->slots.push_back(std::move(slot));
        configure(*impl_->slots.back(), settings);
    }
}

// The order matters to libcurl: handles leave the multi handle first, are then cleaned up, and the
// multi handle goes last.
HttpTransport::~HttpTransport() {
    for (auto& slot : impl_->slots) {
        if (slot->busy) curl_multi_remove_handle(impl_->multi, slot->easy);
        curl_easy_cleanup(slot->easy);
    }
    if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

// Returns nothing once every answer was delivered, or the first failure that is not to be retried;
// answers before it may already have been delivered by then. deliver runs on the calling thread,
// in the order of bodies. The slots are used without a lock, so one call has to end before the
// next begins. An empty list returns at once.
std::optional<HttpFailure> HttpTransport::postAll(const std::string& url,
                                                  std::string_view contentType,
                                                  const std::vector<std::string>& bodies,
                                                  const Delivery& deliver,
                                                  const CancelToken* stop) {
    Impl& impl = *impl_;
    const std::string contentHeader = "Content-Type: " + std::string(contentType);
    // An empty "Expect:" stops libcurl from waiting for "100 Continue" before large bodies.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(
        curl_slist_append(curl_slist_append(nullptr, contentHeader.c_str()), "Expect:"),
        &curl_slist_free_all);
    for (const std::string& header : impl.settings.headers) {
        curl_slist* longer = curl_slist_append(headers.get(), header.c_str());
        // On failure the old list is untouched and still owned by headers, which frees it.
        if (!longer) throw ServiceError("The network library libcurl could not start (no memory).");
        // Appending gives back the same first node, so ownership is let go before the reset;
        // otherwise the reset would free the very list it is given.
        headers.release();
        headers.reset(longer);
    }

    // Whatever way this ends, no transfer stays attached to the multi handle.
    struct Detach {
        // Declared after headers and so destroyed before it: transfers are detached while the
        // header list they point to still exists.
        Impl& impl;
        ~Detach() {
            for (auto& slot : impl.slots) {
                if (!slot->busy) continue;
                curl_multi_remove_handle(impl.multi, slot->easy);
                slot->busy = false;
            }
        }
    } detach{impl};

    // With 4 slots, bodies 0 to 7 may be sent while answer 0 is missing; body 8 waits until answer
    // 0 is delivered.
    const std::size_t window = 2 * impl.slots.size();  // bounds the answers held back
    // The first body not yet sent at all; those below it are in flight, waiting for a retry,
    // arrived or delivered.
    std::size_t nextFresh = 0;
    std::size_t nextDelivery = 0;
    std::vector<Pending> retries;
    // Answers that came before their turn, by body index.
    std::map<std::size_t, std::string> arrived;

    // Sends one body on a free slot, where attempts counts the earlier sends. What the last
    // exchange left in the slot is cleared first, so judge() sees only the new one. libcurl does
    // not copy the body, so bodies must not change while the transfer runs.
    auto start = [&](Slot& slot, std::size_t index, int attempts) {
        slot.busy = true;
        slot.index = index;
        slot.attempts = attempts + 1;
        slot.answer.clear();
        slot.tooLarge = false;
        slot.retryAfter.reset();
        slot.error[0] = '\0';
        set(slot.easy, CURLOPT_URL, url.c_str());
        set(slot.easy, CURLOPT_HTTPHEADER, headers.get());
        set(slot.easy, CURLOPT_POSTFIELDS, bodies[index].data());
        set(slot.easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodies[index].size()));
        const CURLMcode added = curl_multi_add_handle(impl.multi, slot.easy);
        if (added != CURLM_OK) {
            // The handle was not attached, so Detach has nothing to remove for it.
            slot.busy = false;
            throw ServiceError(std::string("The network library libcurl failed: ") +
                               curl_multi_strerror(added) + ".");
        }
    };

    auto busySlots = [&] {
        return static_cast<std::size_t>(std::count_if(impl.slots.begin(), impl.slots.end(),
                                                      [](const auto& slot) { return slot->busy; }));
    };

    // Fills free slots: due retries first (they hold back the earliest answers), then new
    // requests while the window of undelivered answers allows, and as fast as the service's
    // last complaint allows.
    auto startReady = [&] {
        for (auto& slot : impl.slots) {
            if (slot->busy) continue;
            const auto now = Clock::now();
            // Read again for each slot, because a start in this very loop uses up a place and,
            // when slowed down, moves the next permitted start.
            if (busySlots() >= impl.inFlightNow(now) || impl.nextStartAllowed(now) > now) break;
            auto due = std::min_element(retries.begin(), retries.end(),
                                        [&](const Pending& a, const Pending& b) {
                                            const bool aDue = a.notBefore <= now;
                                            const bool bDue = b.notBefore <= now;
                                            // Due retries sort before those not due, then the
                                            // lower index wins. If the smallest entry is not due,
                                            // none is.
                                            return aDue != bDue ? aDue : a.index < b.index;
                                        });
            if (due != retries.end() && due->notBefore <= now) {
                // Copied, because the erase makes due invalid.
                const Pending pending = *due;
                retries.erase(due);
                start(*slot, pending.index, pending.attempts);
            } else if (nextFresh < bodies.size() && nextFresh < nextDelivery + window) {
                start(*slot, nextFresh++, 0);
            } else {
                break;
            }
            impl.lastStart = now;
        }
    };

    while (nextDelivery < bodies.size()) {
        throwIfCancelled(stop);
        startReady();
        int running = 0;
        // Does what can be done without blocking; waiting is left to curl_multi_poll at the end of
        // the round.
        const CURLMcode performed = curl_multi_perform(impl.multi, &running);
        if (performed != CURLM_OK)
            throw ServiceError(std::string("The network library libcurl failed: ") +
                               curl_multi_strerror(performed) + ".");

        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(impl.multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            char* data = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &data);
            Slot* slot = reinterpret_cast<Slot*>(data);
            // Read before the handle is removed, since libcurl's message is no longer valid after
            // that.
            const CURLcode code = message->data.result;
            curl_multi_remove_handle(impl.multi, slot->easy);
            slot->busy = false;
            // Every 429 or 503 counts, including one that is not retried, because it concerns
            // later requests too.
            if (asksToSlowDown(slot->easy, code)) impl.slowDown(Clock::now());
            const Verdict verdict = judge(*slot, code, impl.settings.retries);
            switch (verdict.next) {
                case Verdict::Next::Deliver:
                    arrived.emplace(slot->index, std::move(slot->answer));
                    break;
                case Verdict::Next::Retry:
                    retries.push_back(
                        {slot->index, slot->attempts,
                         Clock::now() + impl.retryDelay(slot->attempts, slot->retryAfter)});
                    break;
                case Verdict::Next::Fail:
                    // Leaves the other transfers to Detach and drops answers that arrived out of
                    // turn.
                    return verdict.failure;
            }
        }
        // Delivers as far as there is no gap: if answers 1 and 2 came before 0, the arrival of 0
        // releases all three.
        for (auto next = arrived.find(nextDelivery); next != arrived.end();
             next = arrived.find(nextDelivery)) {
            std::string answer = std::move(next->second);
            // Taken out of the map before deliver runs, so the loop never depends on what the
            // callback does.
            arrived.erase(next);
            deliver(nextDelivery++, std::move(answer));
        }
        if (nextDelivery == bodies.size()) break;

        // Freed slots take the next requests before the wait; libcurl then starts them at
        // once. The wait ends when libcurl has work, when the next retry or the next paced
        // start is due, or in time to see a stop request.
        startReady();
        // The longest sleep in milliseconds, shorter when there is a stop request to look out for.
        milliseconds wait(stop ? 100 : 1000);
        const auto now = Clock::now();
        const auto until = [&](Clock::time_point when) {
            // A moment already past gives 0 rather than a negative wait, which curl_multi_poll
            // would refuse.
            return std::chrono::duration_cast<milliseconds>(
                std::max(when - now, Clock::duration::zero()));
        };
        for (const Pending& pending : retries) wait = std::min(wait, until(pending.notBefore));
        // The paced start matters only when a place is free and something is left to send;
        // otherwise it would wake the loop for nothing.
        if (busySlots() < impl.inFlightNow(now) && (nextFresh < bodies.size() || !retries.empty()))
            wait = std::min(wait, until(impl.nextStartAllowed(now)));
        curl_multi_poll(impl.multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
    }
    return std::nullopt;
}

// Asking may itself end an expired slow-down, so this needs the same care about threads as
// postAll().
std::size_t HttpTransport::allowedInFlight() const { return impl_->inFlightNow(Clock::now()); }

}  // namespace sorrelin::platform
