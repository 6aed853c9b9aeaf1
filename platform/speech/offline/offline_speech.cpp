#include "platform/speech/offline/offline_speech.h"

#include <future>
#include <span>
#include <string_view>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/speech/offline/espeak_engine.h"
#include "platform/speech/offline/mp3_encoder.h"
#include "platform/speech/offline/sample_queue.h"

namespace sorrelin::platform {

namespace {

// Synthesis and encoding of a chapter overlap: espeak speaks on its engine thread while the
// saving thread encodes what came before. Blocks of about 0.4 s, at most eight waiting, keep
// both busy with a few seconds of audio in memory, whatever the chapter's length.
constexpr std::size_t kSamplesPerBlock = 8192;
constexpr std::size_t kBlocksWaiting = 8;

std::string_view bytesOf(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Stops and waits for a synthesis that the saving thread leaves early (on a write error), so
// that the engine never fills a queue that is gone.
class SynthesisWait {
public:
    SynthesisWait(SampleQueue& queue, std::future<void>& spoken) : queue_(queue), spoken_(spoken) {}
    ~SynthesisWait() {
        if (!spoken_.valid()) return;
        queue_.abandon();
        spoken_.wait();
    }
    SynthesisWait(const SynthesisWait&) = delete;
    SynthesisWait& operator=(const SynthesisWait&) = delete;

private:
    SampleQueue& queue_;
    std::future<void>& spoken_;
};

class OfflineRequest : public SpeechRequest {
public:
    OfflineRequest(EspeakEngine& engine, std::string text, std::string voice)
        : engine_(engine), text_(std::move(text)), voice_(std::move(voice)) {}

    void saveTo(const std::string& path) override {
        // Opened first: a missing or closed folder is reported before any work is done.
        AtomicFile file(path);
        Mp3Encoder encoder(engine_.sampleRate());
        SampleQueue queue(kSamplesPerBlock, kBlocksWaiting);
        std::future<void> spoken =
            engine_.speak(text_, voice_, [&queue](std::span<const short> samples) {
                if (!samples.empty()) return queue.push(samples);
                queue.close();
                return true;
            });
        SynthesisWait wait(queue, spoken);
        for (auto block = queue.pop(); !block.empty(); block = queue.pop())
            file.write(bytesOf(encoder.encode(block)));
        spoken.get();
        file.write(bytesOf(encoder.finish()));
        // The placeholder frame at the start gets the stream's final length and seek table.
        file.overwrite(0, bytesOf(encoder.tagFrame()));
        file.commit();
    }

private:
    EspeakEngine& engine_;
    const std::string text_;
    const std::string voice_;
};

class OfflineClient : public SpeechClient {
public:
    explicit OfflineClient(EspeakEngine& engine) : engine_(engine) {}

    std::unique_ptr<SpeechRequest> buildRequest(const std::string& text,
                                                const std::string& languageCode) override {
        std::string voice = engine_.voiceFor(languageCode);
        if (voice.empty())
            throw InvalidInput("The offline voice does not speak the language \"" + languageCode +
                               "\". Choose a language code that espeak-ng knows, such as "
                               "\"en\" or \"fr\".");
        return std::make_unique<OfflineRequest>(engine_, text, std::move(voice));
    }

private:
    EspeakEngine& engine_;
};

}  // namespace

std::unique_ptr<SpeechClient> makeOfflineSpeechClient() {
    return std::make_unique<OfflineClient>(EspeakEngine::instance());
}

}  // namespace sorrelin::platform
