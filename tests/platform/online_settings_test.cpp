// Choosing and setting up the online voice: its place as the default engine, the service URL
// it accepts, and the number of parts in flight.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "platform/errors.h"
#include "platform/online_speech.h"
#include "platform/speech_engines.h"
#include "platform/speech_service_url.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/process_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/translate_server.h"

namespace sorrelin::platform {
namespace {

using testing::ScopedEnvironment;

struct UrlCase {
    const char* url;
    const char* usedAs;  // nullptr: refused
};

TEST(SpeechServiceUrl, HttpsAnywhereAndPlainHttpOnlyToThisComputer) {
    const UrlCase cases[] = {
        {"", "https://translate.google.com"},
        {"https://translate.google.com", "https://translate.google.com"},
        {"https://translate.google.com/", "https://translate.google.com"},
        {"https://mirror.example.org:8443/speech/", "https://mirror.example.org:8443/speech"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://127.200.3.4", "http://127.200.3.4"},
        {"http://localhost:9", "http://localhost:9"},
        {"http://[::1]:9", "http://[::1]:9"},
        {"http://translate.google.com", nullptr},
        {"http://192.168.1.10:8080", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"http://localhost.example.com", nullptr},
        {"ftp://127.0.0.1", nullptr},
        {"translate.google.com", nullptr},
        {"https://translate.google.com/?hl=fr", nullptr},
        {"https://translate.google.com/#top", nullptr},
        {"not a url at all", nullptr},
    };
    for (const UrlCase& c : cases) {
        if (c.usedAs) {
            EXPECT_EQ(checkServiceUrl(c.url).base, c.usedAs) << c.url;
            continue;
        }
        try {
            checkServiceUrl(c.url);
            ADD_FAILURE() << c.url << " was accepted";
        } catch (const InvalidInput& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + c.url + "\""),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(SpeechServiceUrl, PasswordIsNeitherAcceptedNorRepeated) {
    try {
        checkServiceUrl("https://user:hunter2@mirror.example.org/");
        FAIL() << "accepted";
    } catch (const InvalidInput& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;
        EXPECT_NE(message.find("mirror.example.org"), std::string::npos) << message;
    }
}

TEST(SpeechEngines, OnlineIsTheDefault) {
    ScopedEnvironment engine("SORRELIN_SPEECH", std::nullopt);
    ScopedEnvironment url("SORRELIN_SPEECH_URL", std::nullopt);
    ScopedEnvironment parts("SORRELIN_SPEECH_PARTS", std::nullopt);
    ASSERT_FALSE(speechEngineNames().empty());
    EXPECT_EQ(speechEngineNames().front(), "online");
    const SpeechSettings settings = speechSettingsFromEnvironment();
    EXPECT_EQ(settings.engine, "online");
    EXPECT_EQ(settings.serviceUrl, "");
    EXPECT_EQ(settings.partsInFlight, 0u);
}

TEST(SpeechEngines, OnlineEngineUsesTheUrlAndPartsFromTheEnvironment) {
    testing::TranslateServer server;
    ScopedEnvironment engine("SORRELIN_SPEECH", "online");
    ScopedEnvironment url("SORRELIN_SPEECH_URL", server.baseUrl());
    ScopedEnvironment parts("SORRELIN_SPEECH_PARTS", "1");
    const SpeechSettings settings = speechSettingsFromEnvironment();
    EXPECT_EQ(settings.partsInFlight, 1u);

    testing::ScratchDir folder;
    makeSpeechClient(settings)->buildRequest("Bonjour.", "fr")->saveTo(folder.file("1.mp3"));
    ASSERT_EQ(server.received().size(), 1u);
    EXPECT_EQ(server.received()[0].text, "Bonjour.");
    EXPECT_EQ(server.received()[0].languageCode, "fr");
    EXPECT_NO_THROW(testing::decodeMp3File(folder.file("1.mp3")));
}

TEST(SpeechEngines, BadOnlineSettingsAreClearErrors) {
    for (const char* value : {"0", "9", "four", "-1", "2x"}) {
        ScopedEnvironment parts("SORRELIN_SPEECH_PARTS", value);
        try {
            speechSettingsFromEnvironment();
            ADD_FAILURE() << value << " was accepted";
        } catch (const InvalidInput& error) {
            EXPECT_NE(std::string(error.what()).find("SORRELIN_SPEECH_PARTS"), std::string::npos);
        }
    }
    for (const std::size_t parts : {std::size_t{0}, kMaxPartsInFlight + 1}) {
        OnlineSpeechOptions options;
        options.partsInFlight = parts;
        EXPECT_THROW(makeOnlineSpeechClient(options), InvalidInput) << parts;
    }
    EXPECT_THROW(makeSpeechClient({"online", "http://example.com", 0}), InvalidInput);
}

TEST(OnlineSpeechLanguage, CodesAreCheckedForShapeOnly) {
    const auto client = makeOnlineSpeechClient();
    for (const char* code : {"en", "fr", "pt-BR", "zh-CN", "yue"})
        EXPECT_NO_THROW(client->buildRequest("Hello.", code)) << code;
    for (const char* code : {"", "en us", "fr\"", "en\n"})
        EXPECT_THROW(client->buildRequest("Hello.", code), InvalidInput) << code;
}

}  // namespace
}  // namespace sorrelin::platform
