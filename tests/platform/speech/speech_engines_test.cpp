// Choosing a speech engine by name and setting it up from the environment: an unknown name is
// refused with the choices, a name that came from the environment is blamed on its variable,
// and the online engine takes its service URL and parts in flight from there.

#include "platform/speech/speech_engines.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/speech/online/online_speech.h"
#include "tests/support/expect_error.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/process_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/translate_server.h"

namespace sorrelin::platform {
namespace {

using test::ScopedEnvironment;
using test::throwsNaming;

// The message of the refusal; empty (and a failure) when the engine was accepted.
std::string refusal(const SpeechSettings& settings) {
    const std::optional<std::string> message =
        test::messageOf<InvalidInput>([&] { makeSpeechClient(settings); });
    EXPECT_TRUE(message) << "engine \"" << settings.engine << "\" was accepted";
    return message.value_or("");
}

TEST(SpeechEngineChoice, TheDefaultComesFirstAndEveryNameIsOffered) {
    ScopedEnvironment engine("SORRELIN_SPEECH", std::nullopt);
    ScopedEnvironment url("SORRELIN_SPEECH_URL", std::nullopt);
    ScopedEnvironment parts("SORRELIN_SPEECH_PARTS", std::nullopt);
    EXPECT_EQ(speechEngineNames(), (std::vector<std::string>{"online", "offline"}));
    const SpeechSettings settings = speechSettingsFromEnvironment();
    EXPECT_EQ(settings.engine, "online");
    EXPECT_EQ(settings.engineVariable, "");
    EXPECT_EQ(settings.serviceUrl, "");
    EXPECT_EQ(settings.partsInFlight, "");
}

TEST(SpeechEngineChoice, AnUnknownNameGivenDirectlyListsTheChoices) {
    SpeechSettings settings;
    settings.engine = "robot";
    const std::string message = refusal(settings);
    EXPECT_NE(message.find("\"robot\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"online\" or \"offline\""), std::string::npos) << message;
    EXPECT_EQ(message.find("SORRELIN_SPEECH"), std::string::npos) << message;
}

TEST(SpeechEngineChoice, AnUnknownNameFromTheEnvironmentNamesTheVariable) {
    ScopedEnvironment engine("SORRELIN_SPEECH", "robot");
    const SpeechSettings settings = speechSettingsFromEnvironment();
    EXPECT_EQ(settings.engineVariable, "SORRELIN_SPEECH");
    const std::string message = refusal(settings);
    EXPECT_TRUE(message.starts_with("The environment variable SORRELIN_SPEECH")) << message;
    EXPECT_NE(message.find("\"robot\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"offline\""), std::string::npos) << message;
}

TEST(SpeechEngines, OnlineEngineUsesTheUrlAndPartsFromTheEnvironment) {
    test::TranslateServer server;
    ScopedEnvironment engine("SORRELIN_SPEECH", "online");
    ScopedEnvironment url("SORRELIN_SPEECH_URL", server.baseUrl());
    ScopedEnvironment parts("SORRELIN_SPEECH_PARTS", "1");
    const SpeechSettings settings = speechSettingsFromEnvironment();
    EXPECT_EQ(settings.partsInFlight, "1");

    test::ScratchDir folder;
    makeSpeechClient(settings)->buildRequest("Bonjour.", "fr")->saveTo(folder.file("1.mp3"));
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].text, "Bonjour.");
    EXPECT_EQ(server.received()[0].languageCode, "fr");
    EXPECT_NO_THROW(test::decodeMp3File(folder.file("1.mp3")));
}

// A setting is checked by the engine that uses it: a bad SORRELIN_SPEECH_PARTS stops the
// online engine with a message naming it, and means nothing to the offline one.
TEST(SpeechEngines, BadOnlineSettingsAreClearErrorsForTheOnlineEngineOnly) {
    for (const char* value : {"0", "9", "four", "-1", "2x"}) {
        ScopedEnvironment parts("SORRELIN_SPEECH_PARTS", value);
        for (const char* engineName : {"online", "offline"}) {
            ScopedEnvironment engine("SORRELIN_SPEECH", engineName);
            SpeechSettings settings;
            ASSERT_NO_THROW(settings = speechSettingsFromEnvironment()) << value;
            EXPECT_EQ(settings.partsInFlight, value);
            if (std::string(engineName) == "online") {
                EXPECT_TRUE(throwsNaming<InvalidInput>([&] { makeSpeechClient(settings); },
                                                       {"SORRELIN_SPEECH_PARTS", value}))
                    << value;
            } else {
                EXPECT_NO_THROW(makeSpeechClient(settings)) << value;
            }
        }
    }
    for (const std::size_t parts : {std::size_t{0}, kMaxPartsInFlight + 1}) {
        OnlineSpeechOptions options;
        options.partsInFlight = parts;
        EXPECT_THROW(makeOnlineSpeechClient(options), InvalidInput) << parts;
    }
    EXPECT_THROW(makeSpeechClient({"online", "http://example.com", ""}), InvalidInput);
}

}  // namespace
}  // namespace sorrelin::platform
