#include "platform/speech/online/batchexecute.h"

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/speech/online/base64.h"

namespace sorrelin::platform {

namespace {

using nlohmann::json;

constexpr const char* kRpcId = "jQ1olc";
constexpr std::string_view kAnswerPrefix = ")]}'";

// application/x-www-form-urlencoded: unreserved characters stay, every other byte is %XX.
std::string formEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

std::string dump(const json& value) {
    // Text that is not valid UTF-8 is sent with U+FFFD rather than failing the chapter.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The third element of the jQ1olc entry, if `value` is the array of entries holding it.
const json* callResult(const json& value) {
    if (!value.is_array()) return nullptr;
    for (const json& entry : value) {
        if (entry.is_array() && entry.size() >= 3 && entry[0] == "wrb.fr" && entry[1] == kRpcId)
            return &entry[2];
    }
    return nullptr;
}

BatchexecuteAnswer audioOf(const json& result) {
    BatchexecuteAnswer answer;
    answer.kind = BatchexecuteAnswer::Kind::NoAudio;
    // A refusal carries null here (and an error code further on).
    if (!result.is_string()) return answer;
    const json payload = json::parse(result.get<std::string>(), nullptr, false);
    if (!payload.is_array() || payload.empty() || !payload[0].is_string()) return answer;
    const auto& base64 = payload[0].get_ref<const std::string&>();
    if (base64.empty()) return answer;
    std::optional<std::string> audio = decodeBase64(base64);
    if (!audio) {
        answer.kind = BatchexecuteAnswer::Kind::NotAnswer;
        return answer;
    }
    answer.kind = BatchexecuteAnswer::Kind::Audio;
    answer.audio = std::move(*audio);
    return answer;
}

}  // namespace

std::string batchexecuteRequestBody(std::string_view text, std::string_view languageCode) {
    const json inner = json::array({std::string(text), std::string(languageCode), nullptr, "null"});
    const json request =
        json::array({json::array({json::array({kRpcId, dump(inner), nullptr, "generic"})})});
    return "f.req=" + formEncode(dump(request));
}

BatchexecuteAnswer parseBatchexecuteAnswer(std::string_view body) {
    if (!body.starts_with(kAnswerPrefix)) return {};
    const std::size_t lineEnd = body.find('\n');
    if (lineEnd == std::string_view::npos) return {};
    std::istringstream rest{std::string(body.substr(lineEnd + 1))};
    // The answer is a series of JSON values: each array of entries is preceded by its
    // length as a number. Only the arrays matter here.
    while (true) {
        rest >> std::ws;
        if (rest.peek() == std::char_traits<char>::eof()) return {};
        json value;
        try {
            rest >> value;
        } catch (const json::exception&) {
            // Not JSON, or JSON the service never sends (a number beyond a double's range
            // throws out_of_range, not parse_error): the caller reports the answer as not the
            // service's.
            return {};
        }
        if (const json* result = callResult(value)) return audioOf(*result);
    }
}

}  // namespace sorrelin::platform
