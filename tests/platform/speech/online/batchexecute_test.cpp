#include "platform/speech/online/batchexecute.h"

#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/speech/online/base64.h"
#include "tests/support/translate_server.h"

namespace sorrelin::platform {
namespace {

using nlohmann::json;

std::string formDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(
                static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i] == '+' ? ' ' : text[i]);
        }
    }
    return out;
}

TEST(BatchexecuteRequest, CarriesTheTextAndCodeUnchangedInTheNestedJson) {
    // Quotes, a backslash, a line break, an ampersand and letters outside ASCII survive both
    // layers of JSON and the form encoding.
    const std::string text = "Il a dit \"oui\" & \\ non\n\xC3\xA9t\xC3\xA9 \xE4\xBD\xA0 = 100%";
    const std::string body = batchexecuteRequestBody(text, "fr");

    ASSERT_TRUE(body.starts_with("f.req="));
    const std::string_view value = std::string_view(body).substr(6);
    for (const char c : value)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || std::strchr("-._~%", c))
            << "unescaped '" << c << "' in the form body";
    const json request = json::parse(formDecode(value));
    ASSERT_TRUE(request.is_array() && request[0][0].size() == 4);
    EXPECT_EQ(request[0][0][0], "jQ1olc");
    EXPECT_TRUE(request[0][0][2].is_null());
    EXPECT_EQ(request[0][0][3], "generic");
    const json inner = json::parse(request[0][0][1].get<std::string>());
    EXPECT_EQ(inner, json::array({text, "fr", nullptr, "null"}));
}

std::string entries(const std::string& third) {
    return R"([["wrb.fr","jQ1olc",)" + third + R"(,null,null,null,"generic"],["di",57]])";
}

std::string jsonString(const std::string& text) { return json(text).dump(); }

struct AnswerCase {
    const char* name;
    std::string body;
    BatchexecuteAnswer::Kind kind;
    std::string audio;
};

class BatchexecuteAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(BatchexecuteAnswerTest, FindsTheAudioOrSaysWhyNot) {
    const BatchexecuteAnswer answer = parseBatchexecuteAnswer(GetParam().body);
    EXPECT_EQ(answer.kind, GetParam().kind);
    EXPECT_EQ(answer.audio, GetParam().audio);
}

const std::string kAudio = std::string("\xFF\xF3\x44\xC4\x00\x01", 6) + "audio";
const std::string kPayload = jsonString(R"([")" + test::encodeBase64(kAudio) + R"("])");

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchexecuteAnswerTest,
    testing::Values(
        AnswerCase{"AsTheServiceSendsIt",
                   ")]}'\n\n" + std::to_string(entries(kPayload).size()) + "\n" +
                       entries(kPayload) + "\n25\n[[\"e\",4,null,null,130]]\n",
                   BatchexecuteAnswer::Kind::Audio, kAudio},
        AnswerCase{"WithoutLengthLines", ")]}'\n" + entries(kPayload),
                   BatchexecuteAnswer::Kind::Audio, kAudio},
        AnswerCase{"AfterOtherCalls", ")]}'\n12\n[[\"di\",21]]\n" + entries(kPayload),
                   BatchexecuteAnswer::Kind::Audio, kAudio},
        AnswerCase{"RefusalHoldsNull", ")]}'\n\n" + entries("null"),
                   BatchexecuteAnswer::Kind::NoAudio, ""},
        AnswerCase{"EmptyAudio", ")]}'\n\n" + entries(jsonString(R"([""])")),
                   BatchexecuteAnswer::Kind::NoAudio, ""},
        AnswerCase{"PayloadWithoutAudio", ")]}'\n\n" + entries(jsonString("[null,3]")),
                   BatchexecuteAnswer::Kind::NoAudio, ""},
        AnswerCase{"AudioThatIsNotBase64", ")]}'\n\n" + entries(jsonString(R"(["not base64!"])")),
                   BatchexecuteAnswer::Kind::NotAnswer, ""},
        AnswerCase{"WebPage", "<!DOCTYPE html><html><body>Sorry</body></html>",
                   BatchexecuteAnswer::Kind::NotAnswer, ""},
        AnswerCase{"Empty", "", BatchexecuteAnswer::Kind::NotAnswer, ""},
        AnswerCase{"GuardLineOnly", ")]}'\n", BatchexecuteAnswer::Kind::NotAnswer, ""},
        AnswerCase{
            "AnotherCallsAnswer",
            ")]}'\n" + std::string(R"([["wrb.fr","MkEWBc","[1]",null,null,null,"generic"]])"),
            BatchexecuteAnswer::Kind::NotAnswer, ""},
        AnswerCase{"BrokenJson", ")]}'\n\n123\n[[\"wrb.fr\",\"jQ1olc\",",
                   BatchexecuteAnswer::Kind::NotAnswer, ""},
        AnswerCase{"JsonWithoutGuardLine", entries(kPayload), BatchexecuteAnswer::Kind::NotAnswer,
                   ""},
        // nlohmann-json throws out_of_range, not parse_error, for a number no double holds.
        AnswerCase{"NumberBeyondDoubleRange", ")]}'\n1e999", BatchexecuteAnswer::Kind::NotAnswer,
                   ""},
        AnswerCase{"NumberBeyondDoubleRangeBeforeTheAudio",
                   ")]}'\n\n[[\"di\",-1e400]]\n" + entries(kPayload),
                   BatchexecuteAnswer::Kind::NotAnswer, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Base64, DecodesWhatItMayAndRefusesTheRest) {
    const struct {
        std::string text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", std::string()},         {"TWFu", std::string("Man")},
        {"TWE=", std::string("Ma")}, {"TWE", std::string("Ma")},
        {"TQ==", std::string("M")},  {"//NExAA=", std::string("\xFF\xF3\x44\xC4\x00", 5)},
        {"TWFu\n", std::nullopt},    {"TW-u", std::nullopt},
        {"T", std::nullopt},         {"TQ=", std::nullopt},
        {"T===", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeBase64(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace sorrelin::platform
