#pragma once
// A speech engine: turns a text in a language into one MP3 file.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "platform/audio_output.h"
#include "platform/cancellation.h"

namespace sorrelin::platform {

// One chapter's speech: built from its text and language code, spoken once.
class SpeechRequest {
public:
    virtual ~SpeechRequest() = default;

    // Streams the spoken audio of the whole text into `output` as one MP3 stream. Throws on
    // any failure, and Cancelled soon after `stop` (when given) is requested; what was written
    // into `output` is then worthless.
    virtual void speakInto(AudioOutput& output, const CancelToken* stop) = 0;

    // Writes the spoken audio to `path` as one complete MP3 file, replacing any file of that
    // name only once the new one is complete. The file is opened first, so a folder that
    // cannot be written fails before any speech is made. Throws on any failure and then
    // leaves no partial file behind.
    void saveTo(const std::string& path) {
        AtomicFile file(path);
        AtomicFileOutput output(file);
        speakInto(output, nullptr);
        file.commit();
    }
};

class SpeechClient {
public:
    virtual ~SpeechClient() = default;
    // Throws InvalidInput when the engine does not speak `languageCode`.
    virtual std::unique_ptr<SpeechRequest> buildRequest(const std::string& text,
                                                        const std::string& languageCode) = 0;

    // How many requests of this client may be spoken at the same time, each on its own thread.
    // 1 for an engine that speaks one text at a time or a service that must not be asked more.
    virtual std::size_t chaptersAtOnce() const { return 1; }

    // Everything besides the text that the audio of `languageCode` depends on: the engine, its
    // voice settings and its own version, one "name=value" line each. Two clients that give
    // the same description make the same audio of the same text.
    virtual std::string voiceDescription(const std::string& languageCode) const = 0;
};

}  // namespace sorrelin::platform
