// Setting up the online voice: the service URL it accepts and the language codes it sends.

#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/speech/online/online_speech.h"
#include "platform/speech/online/service_url.h"
#include "tests/support/expect_error.h"

namespace sorrelin::platform {
namespace {

using test::throwsNaming;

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
        EXPECT_TRUE(throwsNaming<InvalidInput>([&] { checkServiceUrl(c.url); },
                                               {std::string("\"") + c.url + "\""}))
            << c.url;
    }
}

TEST(SpeechServiceUrl, PasswordIsNeitherAcceptedNorRepeated) {
    EXPECT_TRUE(throwsNaming<InvalidInput>(
        [] { checkServiceUrl("https://user:hunter2@mirror.example.org/"); }, {"mirror.example.org"},
        {"hunter2"}));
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
