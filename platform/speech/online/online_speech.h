#pragma once
// The online voice: the public speech service of Google Translate, reached over HTTPS. A
// chapter is cut into the short parts the service takes, the parts are spoken a few at a time,
// and their MP3 audio is joined into one file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/speech/online/http_transport.h"
#include "platform/speech/online/service_url.h"
#include "platform/speech/speech_client.h"

namespace sorrelin::platform {

inline constexpr std::size_t kDefaultPartsInFlight = 4;
// More would only get the client throttled by the service.
inline constexpr std::size_t kMaxPartsInFlight = 8;

struct OnlineSpeechOptions {
    // The service's base URL; empty for kDefaultSpeechServiceUrl.
    std::string serviceUrl;
    // How many parts of one chapter may be fetched at once, 1 to kMaxPartsInFlight.
    std::size_t partsInFlight = kDefaultPartsInFlight;
    // Time-outs, retries and back-off; tests shorten them.
    HttpSettings http;
};

// Throws InvalidInput for a URL that checkServiceUrl refuses or a bad number of parts in flight,
// ServiceError when libcurl cannot start. The client reaches the network only when a request is
// saved.
std::unique_ptr<SpeechClient> makeOnlineSpeechClient(const OnlineSpeechOptions& options = {});

}  // namespace sorrelin::platform
