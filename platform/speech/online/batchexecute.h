#pragma once
// The speech service's wire format: Google Translate's "batchexecute" remote call jQ1olc,
// which speaks one short text and answers with base64 MP3 inside JSON.

#include <string>
#include <string_view>

namespace sorrelin::platform {

// The path of the call below the service's base URL.
inline constexpr std::string_view kBatchexecutePath = "/_/TranslateWebserverUi/data/batchexecute";
inline constexpr std::string_view kBatchexecuteContentType =
    "application/x-www-form-urlencoded;charset=utf-8";

// The form body that asks for `text` to be spoken in `languageCode` (both UTF-8):
// f.req=<URL-encoded [[["jQ1olc","[\"<text>\",\"<code>\",null,\"null\"]",null,"generic"]]]>.
std::string batchexecuteRequestBody(std::string_view text, std::string_view languageCode);

struct BatchexecuteAnswer {
    enum class Kind {
        Audio,     // `audio` holds the decoded MP3 bytes
        NoAudio,   // a well-formed answer that carries no audio: the service refused
        NotAnswer  // not this call's answer at all (an HTML page, an empty body, garbage)
    };
    Kind kind = Kind::NotAnswer;
    std::string audio;
};

// Reads the answer as JSON: after the ")]}'" line come JSON values (length lines and
// arrays); the array holding "wrb.fr","jQ1olc" carries, as its third element, the JSON text
// ["<base64 MP3>"].
BatchexecuteAnswer parseBatchexecuteAnswer(std::string_view body);

}  // namespace sorrelin::platform
