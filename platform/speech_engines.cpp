/*
 * Finds a speech engine by name in a table and has the matching entry make the client. The table
 * holds a single engine, which is therefore also the default, and its function makes the client
 * without looking at the settings.
 */
#include "platform/speech_engines.h"

#include <cstdlib>
#include <functional>

#include "platform/errors.h"
#include "platform/offline_speech.h"

namespace sorrelin::platform {

namespace {

struct Engine {
    const char* name;
    std::function<std::unique_ptr<SpeechClient>(const SpeechSettings&)> make;
};

// The default engine comes first.
const std::vector<Engine>& engines() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Engine> table = {
        {"offline", [](const SpeechSettings&) { return makeOfflineSpeechClient(); }},
    };
    return table;
}

// Gives an empty string for an unset variable, so callers need only one test.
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
    if (settings.engine.empty()) settings.engine = engines().front().name;
    settings.serviceUrl = environment("SORRELIN_SPEECH_URL");
    return settings;
}

std::unique_ptr<SpeechClient> makeSpeechClient(const SpeechSettings& settings) {
    for (const Engine& engine : engines()) {
        if (settings.engine == engine.name) return engine.make(settings);
    }
    std::string choices;
    // The separator goes in only before a second name, so a single entry is listed without "or".
    for (const std::string& name : speechEngineNames())
        choices += (choices.empty() ? "" : " or ") + ("\"" + name + "\"");
    throw InvalidInput("Unknown speech engine \"" + settings.engine + "\": choose " +
                       choices + ".");
}

}  // namespace sorrelin::platform
