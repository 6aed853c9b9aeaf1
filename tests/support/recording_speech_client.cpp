/*
 * Notes each speech request when it is built and, when it is saved, writes the recorded language
 * and text in place of sound. A request keeps a reference to its client and an index into calls,
 * so the client must outlive it.
 */
#include "tests/support/recording_speech_client.h"

#include "platform/errors.h"

namespace sorrelin::test {

class RecordedRequest : public platform::SpeechRequest {
public:
    RecordedRequest(RecordingSpeechClient& client, std::size_t call)
        : client_(client), call_(call) {}

    void speakInto(platform::AudioOutput& output, const platform::CancelToken*) override {
        // Looked up by index because later requests may grow calls and move its elements.
        SpeechCall& call = client_.calls.at(call_);
        call.path = output.name();
        // Failed saves count too: with failAtSave at 2 the second save throws and the third goes
        // through.
        ++client_.saves_;
        if (client_.failAtSave && client_.saves_ == *client_.failAtSave)
            throw ServiceError("the test speech service refused " + call.path);
        output.write(RecordingSpeechClient::fileContent(call));
    }

private:
    RecordingSpeechClient& client_;
    std::size_t call_;
};

std::unique_ptr<platform::SpeechRequest> RecordingSpeechClient::buildRequest(
    const std::string& text, const std::string& languageCode) {
    calls.push_back({text, languageCode, ""});
    return std::make_unique<RecordedRequest>(*this, calls.size() - 1);
}

std::string RecordingSpeechClient::fileContent(const SpeechCall& call) {
    return call.languageCode + "\n" + call.text;
}

}  // namespace sorrelin::test
