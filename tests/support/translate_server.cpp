/*
 * Runs a local HTTP or HTTPS service that answers speech requests in the form of Google
 * Translate's web page, with tones for speech and with failures on demand. The constructor binds a
 * port and listens on its own thread; each POST then goes through answer(), which checks the
 * request, records the part, takes the next scripted reply, waits out a delay and sends the reply.
 * Tests change settings and read records while handlers run, so that shared state is guarded by
 * mutex_. The destructor first wakes waiting handlers, then stops the server and joins the thread.
 */
#include "tests/support/translate_server.h"

#include <httplib.h>

#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tests/support/scratch_dir.h"

namespace sorrelin::test {

namespace {

using nlohmann::json;

constexpr const char* kPath = "/_/TranslateWebserverUi/data/batchexecute";
constexpr const char* kContentType = "application/x-www-form-urlencoded;charset=utf-8";
constexpr std::size_t kPartLimit = 100;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9, two bytes, and
// counts once.
std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The wrapping the real service puts around its entries: a guard line, then each JSON array
// preceded by its length.
std::string framed(const json& entries) {
    // The lengths written before each array are byte counts of the dumped text, so both arrays are
    // turned into strings first.
    const std::string chunk = entries.dump();
    const std::string tail = R"([["e",4,null,null,)" + std::to_string(chunk.size() + 40) + "]]";
    return ")]}'\n\n" + std::to_string(chunk.size()) + "\n" + chunk + "\n" +
           std::to_string(tail.size()) + "\n" + tail + "\n";
}

std::string audioAnswer(const std::string& mp3) {
    // The payload is JSON text placed as a string inside the outer JSON, so a client has to parse
    // twice before it reaches the base64 text.
    const json payload = json::array({encodeBase64(mp3)});
    return framed(json::array(
        {json::array({"wrb.fr", "jQ1olc", payload.dump(), nullptr, nullptr, nullptr, "generic"}),
         json::array({"di", 57}), json::array({"af.httprm", 56, "-4395237862470391374", 3})}));
}

// Has the same outer shape as an audio answer, but with null where the payload would be, so a
// client finds a well-formed reply without sound.
std::string refusalAnswer() {
    return framed(json::array(
        {json::array({"wrb.fr", "jQ1olc", nullptr, nullptr, nullptr, json::array({3}), "generic"}),
         json::array({"di", 21})}));
}

}  // namespace

std::string encodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every started group of three bytes takes four characters: 4 bytes need (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // A short last group is filled with zero bits, and n decides how many characters are real.
        // The single byte "M" (0x4D) gives the indexes 19 and 16, then two padding signs: "TQ==".
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned value = 0;
        for (std::size_t j = 0; j < 3; ++j)
            value = (value << 8) | (j < n ? static_cast<unsigned char>(bytes[i + j]) : 0u);
        for (std::size_t j = 0; j < 4; ++j)
            out.push_back(j <= n ? kAlphabet[(value >> (18 - 6 * j)) & 0x3F] : '=');
    }
    return out;
}

namespace {

// A key and a self-signed certificate for 127.0.0.1, made by the openssl tool. Where
// cpp-httplib has no TLS (the Windows build has OpenSSL's libcrypto only), there is none.
std::unique_ptr<httplib::Server> selfSignedServer(const ScratchDir& folder) {
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
    (void)folder;
    throw std::runtime_error("this build of the test service has no HTTPS (no OpenSSL TLS)");
#else
    const std::string key = folder.file("key.pem");
    const std::string certificate = folder.file("certificate.pem");
    // -nodes leaves the key without a passphrase, so the server can load it unattended. The
    // address goes into subjectAltName as an IP entry, where clients look when the host is an
    // address. The quotes keep each path one word for the shell.
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
        key + "' -out '" + certificate + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("openssl could not make a test certificate");
    auto server = std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str());
    // The SSLServer constructor does not throw on a bad key or certificate; is_valid() tells.
    if (!server->is_valid()) throw std::runtime_error("the test HTTPS server cannot start");
    return server;
#endif
}

}  // namespace

TranslateServer::TranslateServer(Transport transport) {
    if (transport == Transport::SelfSignedHttps) {
        // Held as a member so that the key and certificate files outlast the constructor.
        certificateFolder_ = std::make_unique<ScratchDir>();
        server_ = selfSignedServer(*certificateFolder_);
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    // Many parts go over one kept-alive connection, as with the real service.
    server_->set_keep_alive_max_count(10000);
    // Headers and body go out at once, not held back by Nagle until the client acknowledges.
    server_->set_tcp_nodelay(true);
    // Handlers run on the server's worker threads, several at a time when connections overlap.
    server_->Post(kPath, [this](const httplib::Request& request, httplib::Response& response) {
        answer(request, response);
    });
    // Binding here, before the thread starts, makes the port known and lets a failure throw in the
    // caller. The constructor then returns only once the server is running, so baseUrl() can be
    // used at once.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test speech service cannot listen on 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TranslateServer::~TranslateServer() {
    {
        // Set under the mutex so that a handler between testing stopped_ and going to sleep cannot
        // miss the wake-up. Without it a stalled handler would never return, and join() would wait
        // for ever.
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    thread_.join();
}

std::string TranslateServer::baseUrl() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_);
}

void TranslateServer::script(std::vector<Reply> replies, Reply otherwise) {
    std::lock_guard lock(mutex_);
    script_ = std::move(replies);
    // A new script starts from its first reply, however far the old one had come.
    scriptPosition_ = 0;
    otherwise_ = otherwise;
}

void TranslateServer::setDelay(std::chrono::milliseconds least, std::chrono::milliseconds most) {
    std::lock_guard lock(mutex_);
    leastDelay_ = least;
    // The random pick needs a range that is not reversed: a least of 20 ms with a most of 5 ms
    // becomes exactly 20 ms.
    mostDelay_ = std::max(least, most);
}

void TranslateServer::setRetryAfterSeconds(int seconds) {
    std::lock_guard lock(mutex_);
    retryAfterSeconds_ = seconds;
}

void TranslateServer::setOversizedBytes(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    oversizedBytes_ = bytes;
}

void TranslateServer::setMillisecondsPerCharacter(int milliseconds) {
    std::lock_guard lock(mutex_);
    millisecondsPerCharacter_ = milliseconds;
}

std::vector<ReceivedPart> TranslateServer::received() const {
    // Returns a copy made under the lock, since handlers may be adding parts meanwhile.
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<std::string> TranslateServer::protocolErrors() const {
    std::lock_guard lock(mutex_);
    return protocolErrors_;
}

// Gives the same recording for the same text each time, so a test can compare what a client saved
// with what was sent. Takes the mutex itself, so the caller must not hold it.
MadeMp3 TranslateServer::speechFor(const std::string& text) {
    std::unique_lock lock(mutex_);
    if (auto known = speech_.find(text); known != speech_.end()) return known->second;
    Tone tone;
    // The length follows the text but is at least 100 ms: at 20 ms per character, 3 characters
    // give 100 and 30 give 600.
    tone.milliseconds =
        std::max(100, static_cast<int>(codePoints(text)) * millisecondsPerCharacter_);
    // The hash picks a pitch from 300 to 899 Hz, so different texts usually sound different.
    tone.frequency = 300 + static_cast<double>(std::hash<std::string>{}(text) % 600);
    // As encoders write them: a tag before the audio and an Info frame opening it.
    tone.kilobitsPerSecond = 64;
    tone.infoFrame = true;
    tone.id3v2 = true;
    // Making the tone is left outside the lock so that other handlers can go on. If two make the
    // same text at once, emplace() keeps the first and both return that one.
    lock.unlock();
    MadeMp3 made = makeToneMp3(tone);
    lock.lock();
    return speech_.emplace(text, std::move(made)).first->second;
}

Reply TranslateServer::nextReply() {
    std::lock_guard lock(mutex_);
    // Each request uses up one scripted reply; once the list is spent, otherwise_ answers all that
    // follow.
    return scriptPosition_ < script_.size() ? script_[scriptPosition_++] : otherwise_;
}

void TranslateServer::answer(const httplib::Request& request, httplib::Response& response) {
    // Answers 400 and keeps the reason for protocolErrors(). It locks the mutex, so it is called
    // only where the handler does not hold it.
    auto refuse = [&](const std::string& error) {
        std::lock_guard lock(mutex_);
        protocolErrors_.push_back(error);
        response.status = 400;
        response.set_content("bad request", "text/plain");
    };
    if (request.get_header_value("Content-Type") != kContentType)
        return refuse("Content-Type is \"" + request.get_header_value("Content-Type") + "\"");
    if (!request.has_param("f.req"))
        return refuse("no form field f.req in \"" + request.body + "\"");

    // With exceptions turned off, bad JSON gives a discarded value that fails the is_array() test
    // below.
    const json outer = json::parse(request.get_param_value("f.req"), nullptr, false);
    // Expects [[["jQ1olc", "<arguments>", null, "generic"]]]. Types and sizes are tested before
    // the elements they protect, so the order of the conditions matters.
    if (!outer.is_array() || outer.size() != 1 || !outer[0].is_array() || outer[0].size() != 1 ||
        !outer[0][0].is_array() || outer[0][0].size() != 4 || outer[0][0][0] != "jQ1olc" ||
        !outer[0][0][1].is_string() || !outer[0][0][2].is_null() || outer[0][0][3] != "generic")
        return refuse("f.req is not a jQ1olc call: " + request.get_param_value("f.req"));
    // The arguments are JSON text of their own, such as ["Hello","en",null,"null"], where the last
    // element is the string "null" and not a JSON null.
    const json inner = json::parse(outer[0][0][1].get<std::string>(), nullptr, false);
    if (!inner.is_array() || inner.size() != 4 || !inner[0].is_string() || !inner[1].is_string() ||
        !inner[2].is_null() || inner[3] != "null")
        return refuse("the jQ1olc arguments are wrong: " + outer[0][0][1].get<std::string>());

    ReceivedPart part;
    part.text = inner[0].get<std::string>();
    part.languageCode = inner[1].get<std::string>();
    part.remotePort = request.remote_port;
    part.at = std::chrono::steady_clock::now();
    part.referer = request.get_header_value("Referer");
    part.userAgent = request.get_header_value("User-Agent");
    // The limit counts characters, so 100 two-byte letters pass. A part refused here appears among
    // the protocol errors but not in received().
    if (codePoints(part.text) > kPartLimit || part.text.empty())
        return refuse("a part of " + std::to_string(codePoints(part.text)) + " characters");
    std::chrono::milliseconds delay;
    {
        std::lock_guard lock(mutex_);
        received_.push_back(part);
        std::uniform_int_distribution<long long> pick(leastDelay_.count(), mostDelay_.count());
        delay = std::chrono::milliseconds(pick(random_));
    }

    // Taken before the wait, so a later request with a shorter delay cannot take the scripted
    // reply of an earlier one.
    const Reply reply = nextReply();
    {
        // Waits as a distant server would, or for ever when stalling; the server's end cuts
        // both short.
        std::unique_lock lock(mutex_);
        // Both waits release the mutex while they sleep, so other requests and the setters are not
        // held up.
        if (reply == Reply::Stall)
            stopping_.wait(lock, [&] { return stopped_; });
        else
            stopping_.wait_for(lock, delay, [&] { return stopped_; });
        if (stopped_) return;
    }
    // From here on the name json means this content type and hides the JSON class.
    const char* json = "application/json; charset=utf-8";
    switch (reply) {
        // No lock is held here because speechFor() takes the mutex itself; the cases that read
        // settings lock it on their own.
        case Reply::Speak:
            response.set_content(audioAnswer(speechFor(part.text).bytes), json);
            return;
        case Reply::TooManyRequests: {
            std::lock_guard lock(mutex_);
            response.status = 429;
            response.set_header("Retry-After", std::to_string(retryAfterSeconds_));
            response.set_content("<html><body>Too many requests</body></html>", "text/html");
            return;
        }
        case Reply::Unavailable: {
            std::lock_guard lock(mutex_);
            response.status = 503;
            response.set_header("Retry-After", std::to_string(retryAfterSeconds_));
            response.set_content("<html><body>Service unavailable</body></html>", "text/html");
            return;
        }
        // A redirect away from this server: a client that follows it leaves the test's own
        // machine.
        case Reply::SorryPage:
            response.status = 302;
            response.set_header("Location",
                                "https://www.google.com/sorry/index?continue=https://"
                                "translate.google.com/&q=EgQ");
            response.set_content("<html><body>302 Moved</body></html>", "text/html");
            return;
        case Reply::ServerError:
            response.status = 500;
            response.set_content("<html><body>Internal error</body></html>", "text/html");
            return;
        case Reply::WebPage:
            response.set_content(
                "<!DOCTYPE html><html><head><title>Sign in</title></head>"
                "<body>Sign in to continue</body></html>",
                "text/html; charset=utf-8");
            return;
        case Reply::NoAudio:
            response.set_content(refusalAnswer(), json);
            return;
        case Reply::Empty:
            response.set_content("", json);
            return;
        case Reply::Drop: {
            // The provider runs after answer() has returned, so it shares ownership of the body.
            // The full size is announced, the first call sends half, and the next call, with an
            // offset above 0, ends the connection.
            auto body = std::make_shared<std::string>(audioAnswer(speechFor(part.text).bytes));
            response.set_content_provider(
                body->size(), json,
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset > 0) return false;  // closes the connection mid-answer
                    sink.write(body->data(), body->size() / 2);
                    return true;
                });
            return;
        }
        case Reply::Oversized: {
            std::lock_guard lock(mutex_);
            response.set_content(std::string(oversizedBytes_, '7'), json);
            return;
        }
        // Not reached when stalling, because that wait ends only with stopped_ set and the handler
        // returns right after it.
        case Reply::Stall:
            return;
    }
}

}  // namespace sorrelin::test
