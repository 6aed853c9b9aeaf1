// Fuzzes reading the online speech service's answer: whatever a server, a proxy or a captive
// portal sends back must come out as audio, a refusal or "not an answer", never as a crash or
// an exception the client does not expect. The same bytes also go straight to the base64
// decoder that unwraps the audio, checked against a decoder written group by group.
// Input: the answer's body.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/invariant.h"
#include "platform/speech/online/base64.h"
#include "platform/speech/online/batchexecute.h"

namespace {

// RFC 4648 base64 one group of four digits at a time; the padding of the last group may be
// left out, and a last group of one digit (six bits, no whole byte) is refused.
std::optional<std::string> decodedGroupByGroup(std::string_view text) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 == 0 && text.ends_with("=="))
        text.remove_suffix(2);
    else if (text.size() % 4 == 0 && text.ends_with("="))
        text.remove_suffix(1);
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const std::string_view group = text.substr(at, 4);
        if (group.size() == 1) return std::nullopt;
        std::uint32_t bits = 0;
        for (const char digit : group) {
            const std::size_t value = kAlphabet.find(digit);
            if (value == std::string_view::npos) return std::nullopt;
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
        }
        bits <<= 6 * (4 - group.size());
        for (std::size_t i = 0; i + 1 < group.size(); ++i)
            bytes += static_cast<char>((bits >> (16 - 8 * i)) & 0xFF);
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sorrelin::platform::BatchexecuteAnswer;
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    const BatchexecuteAnswer answer = sorrelin::platform::parseBatchexecuteAnswer(body);

    // Audio, and only audio, carries bytes; nothing without the guard line is an answer.
    SORRELIN_FUZZ_CHECK((answer.kind == BatchexecuteAnswer::Kind::Audio) == !answer.audio.empty());
    if (!body.starts_with(")]}'"))
        SORRELIN_FUZZ_CHECK(answer.kind == BatchexecuteAnswer::Kind::NotAnswer);
    // JSON unescaping never lengthens text, and base64 gives three bytes for four digits.
    SORRELIN_FUZZ_CHECK(answer.audio.size() <= body.size() / 4 * 3 + 2);

    SORRELIN_FUZZ_CHECK(sorrelin::platform::decodeBase64(body) == decodedGroupByGroup(body));
    return 0;
}
