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
    // How many parts of a chapter the online engine fetches at once, as the user wrote it;
    // empty for its default. Only the online engine reads it, and checks it.
    std::string partsInFlight{};
    // Where `engine` came from, when that is an environment variable: the error for an unknown
    // name then tells the user which variable to change. Empty for a name given directly.
    std::string engineVariable{};
    // The offline voice's words per minute; 0 for espeak-ng's own default.
    int wordsPerMinute = 0;
    // How many chapters the offline voice may speak at once (in worker processes); 0 for one
    // per core the process may use, up to kDefaultChaptersAtOnce. The online voice always
    // speaks one chapter at a time: more would only raise the load on the service.
    std::size_t chaptersAtOnce = 0;
};

inline constexpr std::size_t kDefaultChaptersAtOnce = 8;

// The engines a user can choose, default first.
std::vector<std::string> speechEngineNames();

// The settings from SORRELIN_SPEECH, SORRELIN_SPEECH_URL and SORRELIN_SPEECH_PARTS; unset or
// empty variables give the defaults. Nothing is checked here: each setting is checked by
// makeSpeechClient for the engine that uses it, so a setting of the online engine means
// nothing, and is no error, when the offline engine speaks.
SpeechSettings speechSettingsFromEnvironment();

// Throws InvalidInput naming the engine and the choices when `settings.engine` is not in the
// table, InvalidInput naming the setting when one the engine uses is wrong (the online engine:
// SORRELIN_SPEECH_PARTS must be 1 to 8), and ServiceError when the engine cannot start.
std::unique_ptr<SpeechClient> makeSpeechClient(const SpeechSettings& settings);

}  // namespace sorrelin::platform
