#pragma once
// A speech client that records every request and writes a small file for each, standing in for
// a real engine where only what is asked and where it is saved matters.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/speech_client.h"

namespace sorrelin::test {

struct SpeechCall {
    std::string text;
    std::string languageCode;
    std::string path;  // empty until the request is saved
};

class RecordingSpeechClient : public platform::SpeechClient {
public:
    std::vector<SpeechCall> calls;
    // When set, saving the request with this 1-based number throws ServiceError (no file).
    std::optional<int> failAtSave;

    std::unique_ptr<platform::SpeechRequest> buildRequest(const std::string& text,
                                                          const std::string& languageCode) override;
    // What a saved file holds: the language code, a newline and the text.
    static std::string fileContent(const SpeechCall& call);
    std::string voiceDescription(const std::string& languageCode) const override {
        return "engine=recording\nlanguage=" + languageCode + "\n";
    }

private:
    int saves_ = 0;
    friend class RecordedRequest;
};

}  // namespace sorrelin::test
