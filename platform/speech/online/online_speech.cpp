/*
 * Turns text into MP3 speech by posting it in parts to an online service. The factory at the end
 * checks the options and builds one shared service object, the client hands that object to each
 * request it builds, and the request does the network work. There the text is cut into parts, all
 * are posted, and each answer is parsed, joined and written in text order. Unusable input is
 * reported as InvalidInput, and failures of the exchange or its answers as ServiceError.
 */
#include "platform/speech/online/online_speech.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/errors.h"
#include "platform/speech/online/batchexecute.h"
#include "platform/speech/online/mp3_join.h"
#include "platform/speech/online/service_url.h"
#include "platform/speech/online/text_parts.h"

namespace sorrelin::platform {

namespace {

// A clause without a full stop: callers put advice ending in a comma and a space before it, and
// add the stop themselves.
constexpr std::string_view kOfflineAdvice =
    "or set SORRELIN_SPEECH=offline to use the built-in voice";

// The headers the Translate web page's own requests carry, so that the service sees the
// client it serves every day rather than an unknown program.
constexpr const char* kDesktopBrowser =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36";
constexpr const char* kReferer = "Referer: https://translate.google.com/";

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Checks the form alone: "en-US" passes, while "" and "en US" throw. Whether the service speaks a
// well-formed code is learnt later, from a NoAudio answer in speakInto.
void checkLanguageCode(const std::string& code) {
    const bool wellFormed =
        !code.empty() && code.size() <= 35 && std::all_of(code.begin(), code.end(), [](char c) {
            // A plain char may be negative for bytes above 127, which isalnum must not be given,
            // hence the cast.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    if (!wellFormed)
        throw InvalidInput("The language code " + quoted(code) +
                           " is not one the speech service can take: use a code such as "
                           "\"en\" or \"fr\".");
}

// The service, shared by the client and every request built from it, so that the open
// connections serve every chapter of a conversion.
struct Service {
    // Members are initialised in the order they are declared, and endpoint is built from baseUrl,
    // so baseUrl has to stay above it.
    std::string baseUrl;
    std::string endpoint;
    // Kept beside the transport because HttpTransport does not give its settings back, and
    // failureMessage needs the limit for its TooLarge text.
    std::size_t maxAnswerBytes;
    HttpTransport transport;

    Service(std::string base, const OnlineSpeechOptions& options)
        : baseUrl(std::move(base)),
          endpoint(baseUrl + std::string(kBatchexecutePath)),
          maxAnswerBytes(options.http.maxAnswerBytes),
          transport(options.http, options.partsInFlight) {}
};

bool looksLikeWebPage(std::string_view body) {
    const auto first = std::find_if_not(body.begin(), body.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c));
    });
    // An empty or blank body leaves first at the end, so that is tested before the character is
    // read.
    return first != body.end() && *first == '<';
}

// A web page instead of the answer usually comes from a network that wants a sign-in first.
std::string adviceFor(std::string_view body) {
    return looksLikeWebPage(body) ? "if the network asks for a sign-in, open a web page first, "
                                  : "try again later, ";
}

// The result completes "sent ... instead of audio". all_of is true for an empty range, so a body
// of no bytes and one of blanks alone both count as empty.
std::string describeNonAnswer(std::string_view body) {
    if (std::all_of(body.begin(), body.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        return "an empty answer";
    return looksLikeWebPage(body) ? "a web page" : "an answer that is not speech";
}

// A larger unit is used only when it divides exactly, so the figure is never rounded: 16777216
// gives "16 MiB", 1572864 gives "1536 KiB" and 1500 gives "1500 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Builds the message from what happened, the file that was not written and, for most kinds,
// advice. It is for failures that postAll returns; answers that arrive but hold no usable audio
// get their messages in speakInto.
std::string failureMessage(const Service& speech, const HttpFailure& failure,
                           const std::string& path) {
    const std::string service = "the speech service at " + speech.baseUrl;
    const std::string serviceFirst = "The speech service at " + speech.baseUrl;
    const std::string notWritten = ", so " + path + " was not written";
    const std::string attempts =
        std::to_string(failure.attempts) + (failure.attempts == 1 ? " attempt" : " attempts");
    const std::string offline = std::string(kOfflineAdvice) + ".";
    const std::string checkNetwork = ": check the network connection, " + offline;
    switch (failure.kind) {
        case HttpFailure::Kind::CannotConnect:
            return "Cannot reach " + service + " (" + failure.detail + ")" + notWritten +
                   checkNetwork;
        case HttpFailure::Kind::TimedOut:
            return serviceFirst + " did not answer in time (" + attempts + ")" + notWritten +
                   checkNetwork;
        case HttpFailure::Kind::Dropped:
            return "The connection to " + service + " broke off (" + attempts + "; " +
                   failure.detail + ")" + notWritten + checkNetwork;
        case HttpFailure::Kind::Status: {
            const std::string refused = serviceFirst + " refused the request with HTTP status " +
                                        std::to_string(failure.status);
            // These are the statuses the transport retries, so the count is worth showing: with
            // the default 4 retries, a lasting 503 reads "(5 attempts)". Another status, such as
            // 404, points to the URL instead.
            if (failure.status == 429 || failure.status >= 500)
                return refused + " (" + attempts + ")" + notWritten + ": try again later, " +
                       offline;
            return refused + notWritten + ": check the service URL, " + offline;
        }
        case HttpFailure::Kind::TooLarge:
            return serviceFirst + " sent an answer larger than " + sizeText(speech.maxAnswerBytes) +
                   ", which is not speech" + notWritten + ": check the service URL, " + offline;
        case HttpFailure::Kind::Insecure:
            return serviceFirst + " could not be verified as the host it claims to be (" +
                   failure.detail + ")" + notWritten +
                   ": check the computer's date and certificates, or the service URL.";
        case HttpFailure::Kind::Limited:
            return serviceFirst +
                   " is limiting this computer: it sent its \"unusual traffic\" page instead "
                   "of speech" +
                   notWritten + ". Wait an hour or more before converting again, " + offline;
        case HttpFailure::Kind::Other:
            break;
    }
    return "The exchange with " + service + " failed (" + failure.detail + ")" + notWritten + ".";
}

// One text in one language. It has its own copy of both and a share in the service, so it stays
// usable after the client that built it is gone.
class OnlineSpeechRequest : public SpeechRequest {
public:
    OnlineSpeechRequest(std::shared_ptr<Service> service, std::string text,
                        std::string languageCode)
        : service_(std::move(service)), text_(std::move(text)), code_(std::move(languageCode)) {}

    // The text is cut first, so one with nothing to speak throws before any request is sent. A
    // Cancelled thrown by postAll once stop is requested passes through to the caller.
    void speakInto(AudioOutput& file, const CancelToken* stop) override {
        const std::string& path = file.name();
        const std::vector<std::string> parts = cutIntoSpeechParts(text_);
        if (parts.empty())
            throw InvalidInput("The text for " + path +
                               " holds no letter or digit, so there is nothing to speak.");
        std::vector<std::string> bodies;
        bodies.reserve(parts.size());
        for (const std::string& part : parts)
            bodies.push_back(batchexecuteRequestBody(part, code_));

        // One joiner serves the whole text: take() empties its audio but keeps the sample rate and
        // channel count, so every later part is compared with the first.
        Mp3Joiner joiner;
        const std::string notWritten = ", so " + path + " was not written: ";
        const std::string offline = std::string(kOfflineAdvice) + ".";
        const std::string from = "The speech service at " + service_->baseUrl;
        // Answers come in the order of bodies, so the index is not needed. Throwing from here is
        // how a bad answer ends the work: postAll stops the other requests and lets the exception
        // through.
        auto deliver = [&](std::size_t, std::string&& body) {
            BatchexecuteAnswer answer = parseBatchexecuteAnswer(body);
            switch (answer.kind) {
                case BatchexecuteAnswer::Kind::NoAudio:
                    throw ServiceError(from + " gave no audio for the language code " +
                                       quoted(code_) + " (the language code may be unsupported)" +
                                       notWritten + "choose another language, " + offline);
                case BatchexecuteAnswer::Kind::NotAnswer:
                    throw ServiceError(from + " sent " + describeNonAnswer(body) +
                                       " instead of audio" + notWritten + adviceFor(body) +
                                       offline);
                case BatchexecuteAnswer::Kind::Audio:
                    break;
            }
            switch (joiner.append(answer.audio)) {
                case Mp3Joiner::Result::NotMp3:
                    throw ServiceError(from + " sent audio that is not MP3" + notWritten +
                                       "check the service URL, " + offline);
                case Mp3Joiner::Result::FormatDiffers:
                    throw ServiceError(from +
                                       " sent parts in different audio formats, which "
                                       "cannot be joined into one file" +
                                       notWritten + "check the service URL, " + offline);
                case Mp3Joiner::Result::Appended:
                    break;
            }
            // Writing at once keeps no more than one part's audio in the joiner. It also means
            // that earlier parts have already gone to file.write when a later one fails.
            file.write(joiner.take());
        };
        const std::optional<HttpFailure> failure = service_->transport.postAll(
            service_->endpoint, kBatchexecuteContentType, bodies, deliver, stop);
        if (failure) throw ServiceError(failureMessage(*service_, *failure, path));
    }

private:
    std::shared_ptr<Service> service_;
    std::string text_;
    std::string code_;
};

// All requests built here use the same transport, so a slow-down brought on by one also holds back
// the next.
class OnlineSpeechClient : public SpeechClient {
public:
    explicit OnlineSpeechClient(std::shared_ptr<Service> service) : service_(std::move(service)) {}

    std::unique_ptr<SpeechRequest> buildRequest(const std::string& text,
                                                const std::string& languageCode) override {
        checkLanguageCode(languageCode);
        return std::make_unique<OnlineSpeechRequest>(service_, text, languageCode);
    }

    // The service has no version to ask for; its voice depends on the language alone.
    std::string voiceDescription(const std::string& languageCode) const override {
        // Codes that differ only in case get the same description: "EN-us" and "en-US" both give
        // "language=en-us". buildRequest passes the code on in the case it was given.
        std::string lower = languageCode;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "engine=online\nlanguage=" + lower + "\nservice=translate batchexecute jQ1olc\n";
    }

private:
    std::shared_ptr<Service> service_;
};

}  // namespace

// The count is checked before anything is built, since HttpTransport needs at least 1.
std::unique_ptr<SpeechClient> makeOnlineSpeechClient(const OnlineSpeechOptions& options) {
    if (options.partsInFlight < 1 || options.partsInFlight > kMaxPartsInFlight)
        throw InvalidInput("The number of speech parts in flight must be 1 to " +
                           std::to_string(kMaxPartsInFlight) + ", not " +
                           std::to_string(options.partsInFlight) +
                           ". Check SORRELIN_SPEECH_PARTS.");
    ServiceUrl url = checkServiceUrl(options.serviceUrl);
    // The transport takes its settings only when constructed, so this copy must be complete before
    // Service is made. A loopback URL turns the proxy off even if the caller did not ask, and the
    // caller's user agent and headers are replaced, not added to.
    OnlineSpeechOptions checked = options;
    checked.http.bypassProxy = options.http.bypassProxy || url.loopback;
    checked.http.userAgent = kDesktopBrowser;
    checked.http.headers = {kReferer};
    return std::make_unique<OnlineSpeechClient>(
        std::make_shared<Service>(std::move(url.base), checked));
}

}  // namespace sorrelin::platform
