#pragma once
// The speech engines, chosen by name from a small table.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/speech/speech_client.h"

namespace sorrelin::platform {

struct SpeechSettings {
    // An entry of speechEngineNames(); the first entry is the default.
    std::string engine;
    // The online service's base URL; empty for its default.
    std::string serviceUrl;
    // How many parts of a chapter the online engine fetches at once; 0 for its default.
    std::size_t partsInFlight = 0;
    // Where `engine` came from, when that is an environment variable: the error for an unknown
    // name then tells the user which variable to change. Empty for a name given directly.
    std::string engineVariable{};
};

// The engines a user can choose, default first.
std::vector<std::string> speechEngineNames();

// The settings from SORRELIN_SPEECH, SORRELIN_SPEECH_URL and SORRELIN_SPEECH_PARTS; unset or
// empty variables give the defaults. The engine name and URL are checked by makeSpeechClient;
// SORRELIN_SPEECH_PARTS must be a whole number, or InvalidInput names it here.
SpeechSettings speechSettingsFromEnvironment();

// Throws InvalidInput naming the engine and the choices when `settings.engine` is not in the
// table, and ServiceError when the engine cannot start.
std::unique_ptr<SpeechClient> makeSpeechClient(const SpeechSettings& settings);

}  // namespace sorrelin::platform
