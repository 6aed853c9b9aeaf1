/*
 * Picks a speech engine by name and builds its client from text settings. One table drives the
 * choice, the list of names and the default, so a new engine needs only a new entry, and moving
 * the first entry changes the default. Settings travel unchecked from the environment to
 * makeSpeechClient, where the chosen entry's function converts those its engine uses.
 */
#include "platform/speech/speech_engines.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/errors.h"
#include "platform/speech/offline/offline_speech.h"
#include "platform/speech/online/online_speech.h"
#include "platform/usable_cores.h"

namespace sorrelin::platform {

namespace {

struct Engine {
    const char* name;
    std::function<std::unique_ptr<SpeechClient>(const SpeechSettings&)> make;
};

// Expects a non-empty value, since std::stoul throws its own exception for an empty one. Anything
// but one or two digits becomes 0, which the range check refuses along with real numbers out of
// range: "08" gives 8, while "12", "-1" and "4x" end in InvalidInput. The length limit also keeps
// std::stoul from overflowing.
std::size_t partsInFlightFrom(const std::string& value) {
    const bool digits = value.size() <= 2 && std::all_of(value.begin(), value.end(), [](char c) {
                            return c >= '0' && c <= '9';
                        });
    const std::size_t parts = digits ? std::stoul(value) : 0;
    if (parts < 1 || parts > kMaxPartsInFlight)
        throw InvalidInput("SORRELIN_SPEECH_PARTS is \"" + value +
                           "\": it must be the number of speech parts fetched at once, 1 to " +
                           std::to_string(kMaxPartsInFlight) + ".");
    return parts;
}

// The default engine comes first.
const std::vector<Engine>& engines() {
    static const std::vector<Engine> table = {
        {"online",
         [](const SpeechSettings& settings) {
             OnlineSpeechOptions options;
             options.serviceUrl = settings.serviceUrl;
             // An empty setting must skip the conversion, which leaves the default of
             // OnlineSpeechOptions in place.
             if (!settings.partsInFlight.empty())
                 options.partsInFlight = partsInFlightFrom(settings.partsInFlight);
             return makeOnlineSpeechClient(options);
         }},
        {"offline",
         [](const SpeechSettings& settings) {
             OfflineSpeechOptions options;
             options.wordsPerMinute = settings.wordsPerMinute;
             // With 0 in the settings, 4 usable cores give 4 chapters and 16 give 8; a number set
             // explicitly is passed on without that cap.
             options.chaptersAtOnce =
                 settings.chaptersAtOnce != 0
                     ? settings.chaptersAtOnce
                     : std::min<std::size_t>(usableCores(), kDefaultChaptersAtOnce);
             return makeOfflineSpeechClient(options);
         }},
    };
    return table;
}

// Makes an unset variable look like an empty one, as a std::string must not be built from a null
// pointer.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::vector<std::string> speechEngineNames() {
    std::vector<std::string> names;
    for (const Engine& engine : engines()) names.emplace_back(engine.name);
    return names;
}

SpeechSettings speechSettingsFromEnvironment() {
    SpeechSettings settings;
    settings.engine = environment("SORRELIN_SPEECH");
    // engineVariable is filled only when the name came from the user, so that an error never
    // blames a variable that was not set.
    if (settings.engine.empty())
        settings.engine = engines().front().name;
    else
        settings.engineVariable = "SORRELIN_SPEECH";
    settings.serviceUrl = environment("SORRELIN_SPEECH_URL");
    settings.partsInFlight = environment("SORRELIN_SPEECH_PARTS");
    return settings;
}

std::unique_ptr<SpeechClient> makeSpeechClient(const SpeechSettings& settings) {
    for (const Engine& engine : engines()) {
        // The match is exact, including upper and lower case.
        if (settings.engine == engine.name) return engine.make(settings);
    }
    std::string choices;
    // Builds the text "online" or "offline", with the quotation marks, in table order.
    for (const std::string& name : speechEngineNames())
        choices += (choices.empty() ? "" : " or ") + ("\"" + name + "\"");
    if (!settings.engineVariable.empty())
        throw InvalidInput("The environment variable " + settings.engineVariable +
                           " names no speech engine: \"" + settings.engine + "\". Set it to " +
                           choices + ", or unset it for the default.");
    throw InvalidInput("Unknown speech engine \"" + settings.engine + "\": choose " + choices +
                       ".");
}

}  // namespace sorrelin::platform
