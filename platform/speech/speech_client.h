#pragma once
// A speech engine: turns a text in a language into one MP3 file.

#include <memory>
#include <string>

namespace sorrelin::platform {

// One chapter's speech: built from its text and language code, saved once.
class SpeechRequest {
public:
    virtual ~SpeechRequest() = default;
    // Writes the spoken audio of the whole text to `path` as one complete MP3 file, replacing
    // any file of that name only once the new one is complete. Throws on any failure and then
    // leaves no partial file behind.
    virtual void saveTo(const std::string& path) = 0;
};

class SpeechClient {
public:
    virtual ~SpeechClient() = default;
    // Throws InvalidInput when the engine does not speak `languageCode`.
    virtual std::unique_ptr<SpeechRequest> buildRequest(const std::string& text,
                                                        const std::string& languageCode) = 0;
};

}  // namespace sorrelin::platform
