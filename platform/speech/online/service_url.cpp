/*
 * Turns the address a user gives into a base that a service path can be appended to, or throws.
 * checkServiceUrl has libcurl parse the text once, and the tests on scheme, host, login and query
 * read their parts from that one handle through urlPart. The base it returns is read back from the
 * same handle, so callers get the address as libcurl understood it, not the raw text.
 */
#include "platform/speech/online/service_url.h"

#ifdef _WIN32
#include <ws2tcpip.h>  // inet_pton and the address types, in Winsock
#else
#include <arpa/inet.h>
#endif
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Judges the host by its spelling and looks no name up, so any other name that happens to resolve
// to this computer counts as remote.
bool isLoopbackHost(std::string host) {
    host = lowercase(std::move(host));
    if (host == "localhost") return true;
    in_addr ipv4{};
    if (inet_pton(AF_INET, host.c_str(), &ipv4) == 1) return (ntohl(ipv4.s_addr) >> 24) == 127;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr ipv6{};
        // libcurl keeps the brackets of an IPv6 host but inet_pton refuses them: "[::1]" becomes
        // "::1".
        const std::string address = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, address.c_str(), &ipv6) == 1 && IN6_IS_ADDR_LOOPBACK(&ipv6);
    }
    return false;
}

// One part of a URL as libcurl parsed it; empty when absent.
std::string urlPart(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || !value) return "";
    std::string text = value;
    // The string was allocated by libcurl, so it must be released with curl_free.
    curl_free(value);
    return text;
}

[[noreturn]] void refuseUrl(std::string_view url, std::string_view reason) {
    throw InvalidInput("The speech service URL " + quoted(url) + " cannot be used: " +
                       std::string(reason) + ". Check SORRELIN_SPEECH_URL or --speech-url.");
}

}  // namespace

ServiceUrl checkServiceUrl(std::string_view url) {
    const std::string_view text = url.empty() ? kDefaultSpeechServiceUrl : url;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
    if (!parsed) throw ServiceError("The network library libcurl could not start.");
    // libcurl reads up to a terminating zero, which a string_view does not promise.
    const std::string copy(text);
    // With no flags given libcurl guesses no scheme, so a bare host name fails here.
    if (curl_url_set(parsed.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK)
        refuseUrl(text, "it is not a web address such as " + std::string(kDefaultSpeechServiceUrl));
    const std::string scheme = lowercase(urlPart(parsed.get(), CURLUPART_SCHEME));
    ServiceUrl checked;
    checked.loopback = isLoopbackHost(urlPart(parsed.get(), CURLUPART_HOST));
    if (scheme != "https" && !(scheme == "http" && checked.loopback))
        refuseUrl(text,
                  "it must start with https://, or with http:// only for this computer "
                  "(localhost, 127.0.0.1, [::1]), so that the text never crosses a network "
                  "unencrypted");
    // Error messages name the URL, so it must not carry a password; this message names it
    // without one.
    if (!urlPart(parsed.get(), CURLUPART_USER).empty() ||
        !urlPart(parsed.get(), CURLUPART_PASSWORD).empty()) {
        curl_url_set(parsed.get(), CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed.get(), CURLUPART_PASSWORD, nullptr, 0);
        refuseUrl(urlPart(parsed.get(), CURLUPART_URL), "it must not hold a user name or password");
    }
    if (!urlPart(parsed.get(), CURLUPART_QUERY).empty() ||
        !urlPart(parsed.get(), CURLUPART_FRAGMENT).empty())
        refuseUrl(text,
                  "the service's path is added to it, so it must not hold a query (?...) or "
                  "a fragment (#...)");
    // libcurl reports an empty path as "/", so even the default URL ends in a slash at this point.
    checked.base = urlPart(parsed.get(), CURLUPART_URL);
    while (checked.base.ends_with('/')) checked.base.pop_back();
    return checked;
}

}  // namespace sorrelin::platform
