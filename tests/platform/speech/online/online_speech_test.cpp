// The online voice against a real HTTP server on 127.0.0.1 that speaks the service's protocol.

#include "platform/speech/online/online_speech.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "platform/errors.h"
#include "platform/speech/online/text_parts.h"
#include "tests/support/expect_error.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/process_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/translate_server.h"

namespace sorrelin::platform {
namespace {

using test::ScopedEnvironment;

using namespace std::chrono_literals;
using test::fileNamesIn;
using test::Reply;
using test::throwsNaming;
using test::TranslateServer;

// Short time-outs and back-off, so that every failure is over in a few seconds.
OnlineSpeechOptions quickOptions(const std::string& url, std::size_t partsInFlight) {
    OnlineSpeechOptions options;
    options.serviceUrl = url;
    options.partsInFlight = partsInFlight;
    options.http.connectTimeout = 2s;
    options.http.requestTimeout = 700ms;
    options.http.retries = 2;
    options.http.firstBackoff = 10ms;
    options.http.maxBackoff = 40ms;
    options.http.maxRetryAfter = 3s;
    options.http.maxAnswerBytes = 256 * 1024;
    options.http.slowdownTime = 2s;
    options.http.slowdownGap = 100ms;
    return options;
}

void speak(const std::string& url, std::size_t partsInFlight, const std::string& text,
           const std::string& code, const std::string& path) {
    makeOnlineSpeechClient(quickOptions(url, partsInFlight))
        ->buildRequest(text, code)
        ->saveTo(path);
}

// A chapter of many sentences, with accents, clauses and one word longer than a part.
std::string longChapter() {
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "Sentence " + std::to_string(i) +
                " tells of the \xC3\xA9t\xC3\xA9 by the river, where the lighthouse keeper, "
                "who was na\xC3\xAFve, waited; nobody came.\n";
        if (i % 9 == 4) text += std::string(150, 'w') + "\n\n";
    }
    return text;
}

TEST(OnlineSpeech, LongChapterIsSpokenInPartsAndJoinedInOrder) {
    TranslateServer server;
    // Answers come back out of order when several parts are in flight.
    server.setDelay(0ms, 30ms);
    test::ScratchDir folder;
    const std::string text = longChapter();
    const std::vector<std::string> parts = cutIntoSpeechParts(text);
    ASSERT_GT(parts.size(), 20u);

    speak(server.baseUrl(), 4, text, "en", folder.file("1.mp3"));
    std::vector<test::ReceivedPart> received = server.received();
    EXPECT_TRUE(server.protocolErrors().empty()) << server.protocolErrors().front();
    std::multiset<std::string> receivedTexts;
    for (const auto& part : received) {
        receivedTexts.insert(part.text);
        EXPECT_EQ(part.languageCode, "en");
    }
    EXPECT_EQ(receivedTexts, std::multiset<std::string>(parts.begin(), parts.end()));

    long long expectedSamples = 0;
    for (const std::string& part : parts) expectedSamples += server.speechFor(part).frameSamples();
    const test::Mp3Audio audio = test::decodeMp3File(folder.file("1.mp3"));
    EXPECT_EQ(audio.samples, expectedSamples);
    EXPECT_EQ(audio.sampleRate, 24000);

    // One part at a time: the same file, the parts sent in order over one kept-alive
    // connection.
    speak(server.baseUrl(), 1, text, "en", folder.file("2.mp3"));
    received = server.received();
    std::vector<std::string> inOrder;
    std::set<int> connections;
    for (std::size_t i = parts.size(); i < received.size(); ++i) {
        inOrder.push_back(received[i].text);
        connections.insert(received[i].remotePort);
    }
    EXPECT_EQ(inOrder, parts);
    EXPECT_EQ(connections.size(), 1u);
    EXPECT_EQ(test::readFile(folder.file("2.mp3")), test::readFile(folder.file("1.mp3")));
}

TEST(OnlineSpeech, LanguageCodeIsPassedOnUnchanged) {
    TranslateServer server;
    test::ScratchDir folder;
    const auto client = makeOnlineSpeechClient(quickOptions(server.baseUrl(), 2));
    for (const std::string code : {"fr", "pt-BR"}) {
        client->buildRequest(longChapter().substr(0, 600), code)
            ->saveTo(folder.file(code + ".mp3"));
    }
    const auto received = server.received();
    ASSERT_FALSE(received.empty());
    const std::size_t french = cutIntoSpeechParts(longChapter().substr(0, 600)).size();
    for (std::size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i].languageCode, i < french ? "fr" : "pt-BR");
    EXPECT_NO_THROW(test::decodeMp3File(folder.file("fr.mp3")));
}

TEST(OnlineSpeech, TooManyRequestsIsRetriedAfterTheServersWait) {
    TranslateServer server;
    server.setRetryAfterSeconds(1);
    server.script({Reply::TooManyRequests});
    test::ScratchDir folder;

    speak(server.baseUrl(), 1, "Hello there.", "en", folder.file("1.mp3"));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 2u);
    // The back-off alone would have waited at most 40 ms.
    EXPECT_GE(received[1].at - received[0].at, 1s);
    EXPECT_EQ(test::decodeMp3File(folder.file("1.mp3")).samples,
              server.speechFor("Hello there.").frameSamples());
}

TEST(OnlineSpeech, ConnectionDroppedMidAnswerIsRetried) {
    TranslateServer server;
    server.script({Reply::Drop});
    test::ScratchDir folder;
    speak(server.baseUrl(), 1, "Hello there.", "en", folder.file("1.mp3"));
    EXPECT_EQ(server.received().size(), 2u);
    EXPECT_EQ(test::decodeMp3File(folder.file("1.mp3")).samples,
              server.speechFor("Hello there.").frameSamples());
}

struct FailureCase {
    const char* name;
    Reply reply;  // to every request of the failing chapter
    std::vector<std::string> messageHolds;
    std::size_t requests;  // that reach the service for the one-part chapter
};

class OnlineSpeechFailure : public testing::TestWithParam<FailureCase> {};

// A failing chapter leaves no file of its own, keeps what earlier chapters wrote, and says
// what went wrong, naming the service, never the text.
TEST_P(OnlineSpeechFailure, FailsWithoutWritingAndNamesTheService) {
    const FailureCase& failure = GetParam();
    TranslateServer server;
    server.setOversizedBytes(512 * 1024);
    test::ScratchDir folder;
    const auto client = makeOnlineSpeechClient(quickOptions(server.baseUrl(), 4));
    client->buildRequest("The first chapter.", "en")->saveTo(folder.file("1.mp3"));
    const std::string first = test::readFile(folder.file("1.mp3"));
    test::writeFile(folder.file("2.mp3"), "the earlier conversion's audio");

    server.script({}, failure.reply);
    const std::size_t before = server.received().size();
    std::vector<std::string> named = {server.baseUrl(), folder.file("2.mp3")};
    named.insert(named.end(), failure.messageHolds.begin(), failure.messageHolds.end());
    EXPECT_TRUE(throwsNaming<ServiceError>(
        [&] {
            client->buildRequest("Secretive chapter words.", "en")->saveTo(folder.file("2.mp3"));
        },
        named, {"Secretive"}));
    EXPECT_EQ(server.received().size() - before, failure.requests);
    EXPECT_EQ(fileNamesIn(folder.path()), (std::set<std::string>{"1.mp3", "2.mp3"}));
    EXPECT_EQ(test::readFile(folder.file("1.mp3")), first);
    EXPECT_EQ(test::readFile(folder.file("2.mp3")), "the earlier conversion's audio");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnlineSpeechFailure,
    testing::Values(FailureCase{"ServerErrorEveryTime",
                                Reply::ServerError,
                                {"HTTP status 500", "3 attempts", "try again later"},
                                3},
                    FailureCase{"TooManyRequestsEveryTime",
                                Reply::TooManyRequests,
                                {"HTTP status 429", "3 attempts"},
                                3},
                    FailureCase{
                        "WebPage", Reply::WebPage, {"a web page instead of audio", "sign-in"}, 1},
                    FailureCase{"EmptyAnswer", Reply::Empty, {"an empty answer"}, 1},
                    FailureCase{"NoAudio",
                                Reply::NoAudio,
                                {"no audio for the language code \"en\"", "may be unsupported"},
                                1},
                    FailureCase{"Stall", Reply::Stall, {"did not answer in time", "3 attempts"}, 3},
                    FailureCase{"DroppedEveryTime", Reply::Drop, {"broke off", "3 attempts"}, 3},
                    FailureCase{"Oversized", Reply::Oversized, {"larger than 256 KiB"}, 1},
                    // A redirect to the "sorry" page is no answer to retry: the service limits
                    // this computer until it is left alone for a while.
                    FailureCase{"SorryPage",
                                Reply::SorryPage,
                                {"is limiting this computer", "Wait an hour", "offline"},
                                1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OnlineSpeech, FailureAmidPartsInFlightStopsTheChapterAndTheClientGoesOn) {
    TranslateServer server;
    server.setDelay(0ms, 20ms);
    test::ScratchDir folder;
    const auto client = makeOnlineSpeechClient(quickOptions(server.baseUrl(), 4));
    const std::string text = longChapter().substr(0, 1500);
    ASSERT_GT(cutIntoSpeechParts(text).size(), 8u);

    server.script({Reply::Speak, Reply::Speak, Reply::Speak, Reply::NoAudio});
    EXPECT_THROW(client->buildRequest(text, "en")->saveTo(folder.file("1.mp3")), ServiceError);
    EXPECT_TRUE(fileNamesIn(folder.path()).empty());

    // The transfers cut short leave nothing behind that would spoil the next chapter. (The
    // server may still be reading a request of the failed chapter; the language code tells
    // them apart.)
    client->buildRequest(text, "fr")->saveTo(folder.file("2.mp3"));
    long long expectedSamples = 0;
    for (const std::string& part : cutIntoSpeechParts(text))
        expectedSamples += server.speechFor(part).frameSamples();
    EXPECT_EQ(test::decodeMp3File(folder.file("2.mp3")).samples, expectedSamples);
    const auto received = server.received();
    EXPECT_EQ(std::count_if(received.begin(), received.end(),
                            [](const auto& part) { return part.languageCode == "fr"; }),
              static_cast<long>(cutIntoSpeechParts(text).size()));
}

TEST(OnlineSpeechUnreachable, SaysToCheckTheNetworkOrUseTheBuiltInVoice) {
    std::string url;
    {
        TranslateServer gone;
        url = gone.baseUrl();
    }
    test::ScratchDir folder;
    const std::optional<std::string> message = test::messageOf<ServiceError>(
        [&] { speak(url, 4, "Hello there.", "en", folder.file("1.mp3")); });
    ASSERT_TRUE(message) << "saving succeeded";
    EXPECT_TRUE(message->starts_with("Cannot reach the speech service at " + url)) << *message;
    EXPECT_TRUE(
        message->ends_with("check the network connection, or set "
                           "SORRELIN_SPEECH=offline to use the built-in voice."))
        << *message;
    EXPECT_TRUE(fileNamesIn(folder.path()).empty());
}

TEST(OnlineSpeechUnreachable, OtherRefusalsAreNotRetried) {
    TranslateServer server;
    test::ScratchDir folder;
    // The server knows no such path and answers 404.
    EXPECT_TRUE(throwsNaming<ServiceError>(
        [&] {
            speak(server.baseUrl() + "/elsewhere", 4, "Hello there.", "en", folder.file("1.mp3"));
        },
        {"HTTP status 404"}, {"attempts"}));
    EXPECT_TRUE(fileNamesIn(folder.path()).empty());
}

TEST(OnlineSpeechUnreachable, UntrustedCertificateIsRefused) {
    TranslateServer server(TranslateServer::Transport::SelfSignedHttps);
    test::ScratchDir folder;
    // The refusal comes at the handshake; the time-out only has to outlast a handshake on a
    // busy machine, which 700 ms does not always do.
    OnlineSpeechOptions options = quickOptions(server.baseUrl(), 4);
    options.http.requestTimeout = 10s;
    EXPECT_TRUE(throwsNaming<ServiceError>(
        [&] {
            makeOnlineSpeechClient(options)
                ->buildRequest("Hello there.", "en")
                ->saveTo(folder.file("1.mp3"));
        },
        {"could not be verified"}));
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(fileNamesIn(folder.path()).empty());
}

TEST(OnlineSpeechUnreachable, SystemProxyIsUsedExceptForThisComputer) {
    std::string deadProxy;
    {
        TranslateServer gone;
        deadProxy = gone.baseUrl();
    }
    ScopedEnvironment https("https_proxy", deadProxy);
    ScopedEnvironment http("http_proxy", deadProxy);
    ScopedEnvironment noProxy("no_proxy", "");
    ScopedEnvironment noProxyUpper("NO_PROXY", "");
    test::ScratchDir folder;
    // The service is reached through the (absent) proxy, so the proxy's address is what
    // cannot be reached.
    const std::optional<std::string> message = test::messageOf<ServiceError>([&] {
        speak(std::string(kDefaultSpeechServiceUrl), 1, "Hello there.", "en", folder.file("1.mp3"));
    });
    ASSERT_TRUE(message) << "saving succeeded";
    EXPECT_TRUE(
        message->starts_with("Cannot reach the speech service at "
                             "https://translate.google.com"))
        << *message;
    EXPECT_NE(message->find(deadProxy.substr(deadProxy.rfind(':') + 1)), std::string::npos)
        << *message;
    TranslateServer local;
    speak(local.baseUrl(), 1, "Hello there.", "en", folder.file("2.mp3"));
    EXPECT_EQ(local.received().size(), 1u);
}

TEST(OnlineSpeechUnreachable, MissingOutputFolderFailsBeforeAnyExchange) {
    TranslateServer server;
    test::ScratchDir folder;
    EXPECT_THROW(speak(server.baseUrl(), 4, "Hello there.", "en", folder.file("none/1.mp3")),
                 IoError);
    EXPECT_TRUE(server.received().empty());
    EXPECT_FALSE(std::filesystem::exists(folder.file("none")));
}

TEST(OnlineSpeech, RequestsCarryTheHeadersOfTheTranslateWebPage) {
    TranslateServer server;
    test::ScratchDir folder;
    speak(server.baseUrl(), 2, longChapter().substr(0, 400), "en", folder.file("1.mp3"));
    const auto received = server.received();
    ASSERT_GT(received.size(), 1u);
    for (const auto& part : received) {
        EXPECT_EQ(part.referer, "https://translate.google.com/");
        EXPECT_TRUE(part.userAgent.starts_with("Mozilla/5.0 (")) << part.userAgent;
        EXPECT_NE(part.userAgent.find("Chrome/"), std::string::npos) << part.userAgent;
    }
    EXPECT_TRUE(server.protocolErrors().empty());
}

// After one "slow down" answer, the whole client asks less often: every later request, of
// that chapter and of the next, starts at least the slow-down gap after the one before,
// where before it the parts went out four at a time.
TEST(OnlineSpeech, TooManyRequestsOrUnavailableSlowsTheWholeClientDown) {
    for (const Reply complaint : {Reply::TooManyRequests, Reply::Unavailable}) {
        SCOPED_TRACE(complaint == Reply::TooManyRequests ? "429" : "503");
        TranslateServer server;
        server.setRetryAfterSeconds(0);
        server.setDelay(20ms, 20ms);
        test::ScratchDir folder;
        OnlineSpeechOptions options = quickOptions(server.baseUrl(), 4);
        options.http.slowdownGap = 150ms;
        options.http.slowdownTime = 30s;
        const auto client = makeOnlineSpeechClient(options);
        const std::string text = longChapter().substr(0, 1200);
        const std::size_t parts = cutIntoSpeechParts(text).size();
        ASSERT_GT(parts, 8u);

        // Unhindered, parts go out together, four at a time.
        client->buildRequest(text, "en")->saveTo(folder.file("1.mp3"));
        std::vector<test::ReceivedPart> received = server.received();
        ASSERT_EQ(received.size(), parts);
        std::size_t together = 0;
        for (std::size_t i = 1; i < parts; ++i)
            if (received[i].at - received[i - 1].at < 140ms) ++together;
        EXPECT_GT(together, parts / 2);

        server.script({complaint});
        client->buildRequest(text, "fr")->saveTo(folder.file("2.mp3"));
        client->buildRequest(text, "de")->saveTo(folder.file("3.mp3"));
        received = server.received();
        ASSERT_EQ(received.size(), 3 * parts + 1);  // one request answered with the complaint
        // Up to four requests were in flight with the complaint, and as many as three more may
        // have left before its answer came back; every request after those waits its turn.
        for (std::size_t i = parts + 8; i < received.size(); ++i)
            EXPECT_GE(received[i].at - received[i - 1].at, 140ms) << "request " << i;
        EXPECT_EQ(test::decodeMp3File(folder.file("3.mp3")).samples,
                  test::decodeMp3File(folder.file("1.mp3")).samples);
    }
}

TEST(OnlineSpeech, StopAbortsTheExchangesUnderWayAndWritesNothing) {
    TranslateServer server;
    server.script({}, Reply::Stall);
    test::ScratchDir folder;
    OnlineSpeechOptions options = quickOptions(server.baseUrl(), 4);
    // Without the stop, the chapter would end only in a time-out error, long after.
    options.http.requestTimeout = 60s;
    options.http.retries = 0;
    const auto client = makeOnlineSpeechClient(options);
    CancelToken stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request(SIGINT);
    });
    AtomicFile file(folder.file("1.mp3"));
    AtomicFileOutput output(file);
    EXPECT_THROW(client->buildRequest(longChapter(), "en")->speakInto(output, &stop), Cancelled);
    stopper.join();
    EXPECT_GE(server.received().size(), 1u);
}

}  // namespace
}  // namespace sorrelin::platform
