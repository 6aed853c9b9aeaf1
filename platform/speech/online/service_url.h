#pragma once
// Which addresses the online speech service may be reached at.

#include <string>
#include <string_view>

namespace sorrelin::platform {

inline constexpr std::string_view kDefaultSpeechServiceUrl = "https://translate.google.com";

struct ServiceUrl {
    std::string base;       // without a trailing '/', ready for the call's path
    bool loopback = false;  // the host is this computer
};

// Checks the service's base URL (empty for kDefaultSpeechServiceUrl). Throws InvalidInput
// naming the URL unless it is https://, or http:// to a loopback host (127.0.0.0/8, ::1,
// localhost): text sent over plain http to another machine would cross the network readable
// by anyone on the way. A URL with a user name or password, a query or a fragment is refused
// too.
ServiceUrl checkServiceUrl(std::string_view url);

}  // namespace sorrelin::platform
