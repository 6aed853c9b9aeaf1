// Choosing a speech engine by name: an unknown name is refused with the choices, and a name
// that came from the environment is blamed on its variable.

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/speech_engines.h"
#include "tests/support/process_state.h"

namespace sorrelin::platform {
namespace {

using testing::ScopedEnvironment;

// Gives the text of the InvalidInput that makeSpeechClient throws. Another type of exception is
// not caught here and fails the test; when nothing is thrown, the test is marked as failed but
// goes on with an empty message.
std::string refusal(const SpeechSettings& settings) {
    try {
        makeSpeechClient(settings);
    } catch (const InvalidInput& error) {
        return error.what();
    }
    // FAIL would not compile here, since it returns without a value.
    ADD_FAILURE() << "engine \"" << settings.engine << "\" was accepted";
    return "";
}

TEST(SpeechEngineChoice, TheDefaultComesFirstAndEveryNameIsOffered) {
    // The default shows only when the environment names no engine, so a value set in the caller's
    // shell must not reach this test.
    ScopedEnvironment engine("SORRELIN_SPEECH", std::nullopt);
    EXPECT_EQ(speechEngineNames(), (std::vector<std::string>{"online", "offline"}));
    EXPECT_EQ(speechSettingsFromEnvironment().engine, "online");
    EXPECT_EQ(speechSettingsFromEnvironment().engineVariable, "");
}

TEST(SpeechEngineChoice, AnUnknownNameGivenDirectlyListsTheChoices) {
    SpeechSettings settings;
    // Only the engine is set and engineVariable keeps its default, so the refusal must list the
    // choices without mentioning SORRELIN_SPEECH.
    settings.engine = "robot";
    const std::string message = refusal(settings);
    EXPECT_NE(message.find("\"robot\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"online\" or \"offline\""), std::string::npos) << message;
    EXPECT_EQ(message.find("SORRELIN_SPEECH"), std::string::npos) << message;
}

TEST(SpeechEngineChoice, AnUnknownNameFromTheEnvironmentNamesTheVariable) {
    ScopedEnvironment engine("SORRELIN_SPEECH", "robot");
    const SpeechSettings settings = speechSettingsFromEnvironment();
    // The settings record where the name came from, and the refusal must then open with that
    // variable.
    EXPECT_EQ(settings.engineVariable, "SORRELIN_SPEECH");
    const std::string message = refusal(settings);
    EXPECT_TRUE(message.starts_with("The environment variable SORRELIN_SPEECH")) << message;
    EXPECT_NE(message.find("\"robot\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"offline\""), std::string::npos) << message;
}

}  // namespace
}  // namespace sorrelin::platform
