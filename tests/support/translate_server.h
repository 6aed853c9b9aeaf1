#pragma once
// A stand-in for the online speech service, listening on 127.0.0.1 at a free port: it speaks
// the service's protocol, checks every request it gets (the form field f.req, its JSON, the
// length of each part, the language code) and answers as scripted, with MP3 tones made by
// LAME or with one of the failures a real service shows.
//
// Other tests can point the program at it, in process or in a child process such as
// sorrelin-cli: start a TranslateServer, then pass server.baseUrl() as SORRELIN_SPEECH_URL or
// --speech-url (with SORRELIN_SPEECH=online). It answers until it is destroyed.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/mp3_maker.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace sorrelin::test {

// How the service answers one request.
enum class Reply {
    Speak,            // the part spoken: an MP3 tone whose length follows the part's length
    TooManyRequests,  // 429 with a Retry-After header
    ServerError,      // 500
    WebPage,          // 200 with an HTML page, as a portal or captive network sends
    NoAudio,          // 200 with a well-formed answer that holds no audio: a refusal
    Empty,            // 200 with an empty body
    Stall,            // nothing at all, until the server is destroyed
    Drop,             // the headers and half the body, then the connection is closed
    Oversized,        // 200 with a body of oversizedBytes
    SorryPage,        // 302 to the service's "sorry" page, as it answers a client it limits
    Unavailable,      // 503 with a Retry-After header
};

// One request as the service understood it.
struct ReceivedPart {
    std::string text;
    std::string languageCode;
    int remotePort = 0;  // tells the client's connections apart
    std::chrono::steady_clock::time_point at;
    std::string referer;    // the Referer header
    std::string userAgent;  // the User-Agent header
};

class ScratchDir;

class TranslateServer {
public:
    enum class Transport {
        Http,
        // HTTPS with a certificate of its own making, which no client should trust.
        SelfSignedHttps
    };

    explicit TranslateServer(Transport transport = Transport::Http);
    ~TranslateServer();
    TranslateServer(const TranslateServer&) = delete;
    TranslateServer& operator=(const TranslateServer&) = delete;

    // "http://127.0.0.1:<port>" (or https://)
    std::string baseUrl() const;

    // The replies to the next requests, in order; once they are used up, every request gets
    // `otherwise`.
    void script(std::vector<Reply> replies, Reply otherwise = Reply::Speak);
    // Each answer waits a random time between `least` and `most` first, as a distant server
    // would, so that answers to parallel requests come back out of order.
    void setDelay(std::chrono::milliseconds least, std::chrono::milliseconds most);
    void setRetryAfterSeconds(int seconds);
    void setOversizedBytes(std::size_t bytes);
    // Each character of a part is spoken for this long (at least 100 ms a part).
    void setMillisecondsPerCharacter(int milliseconds);

    // The MP3 that the service answers for a part's text.
    MadeMp3 speechFor(const std::string& text);

    std::vector<ReceivedPart> received() const;
    // What was wrong with the requests that broke the protocol; empty when all were right.
    std::vector<std::string> protocolErrors() const;

private:
    void answer(const httplib::Request& request, httplib::Response& response);
    Reply nextReply();
    std::string speechAnswer(const std::string& text);

    std::unique_ptr<ScratchDir> certificateFolder_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::string scheme_ = "http";

    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::vector<Reply> script_;
    std::size_t scriptPosition_ = 0;
    Reply otherwise_ = Reply::Speak;
    std::chrono::milliseconds leastDelay_{0};
    std::chrono::milliseconds mostDelay_{0};
    int retryAfterSeconds_ = 1;
    std::size_t oversizedBytes_ = 1u << 20;
    int millisecondsPerCharacter_ = 10;
    std::map<std::string, MadeMp3> speech_;
    std::vector<ReceivedPart> received_;
    std::vector<std::string> protocolErrors_;
    std::minstd_rand random_{12345};
};

// Base64 with padding, as the service wraps its audio.
std::string encodeBase64(std::string_view bytes);

}  // namespace sorrelin::test
