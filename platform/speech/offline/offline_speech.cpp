/*
 * Turns a chapter's text into MP3, either in this process or by handing it to worker processes.
 * The factory checks the rate and builds a client; the client resolves the language to a voice and
 * builds requests, and each request speaks through the workers if the client has them, otherwise
 * through the in-process path. There the engine thread fills a bounded queue while the calling
 * thread empties it, encodes and writes. The queue must outlive the synthesis, which a guard
 * object ensures on every exit.
 */
#include "platform/speech/offline/offline_speech.h"

#include <lame/lame.h>

#include <algorithm>
#include <cctype>
#include <future>
#include <span>
#include <string_view>
#include <utility>

#include "platform/errors.h"
#include "platform/speech/offline/espeak_engine.h"
#include "platform/speech/offline/mp3_encoder.h"
#include "platform/speech/offline/offline_rendering.h"
#include "platform/speech/offline/sample_queue.h"
#include "platform/speech/offline/speech_workers.h"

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
    // Must be declared after the queue and the future it refers to, so that it is destroyed before
    // them.
    SynthesisWait(SampleQueue& queue, std::future<void>& spoken) : queue_(queue), spoken_(spoken) {}
    ~SynthesisWait() {
        // get() leaves the future invalid, so after a normal end there is nothing to stop or wait
        // for.
        if (!spoken_.valid()) return;
        // Abandoning comes before waiting: nobody pops any more, and the future is ready only once
        // the sink has had its last call.
        queue_.abandon();
        spoken_.wait();
    }
    SynthesisWait(const SynthesisWait&) = delete;
    SynthesisWait& operator=(const SynthesisWait&) = delete;

private:
    SampleQueue& queue_;
    std::future<void>& spoken_;
};

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Runs while a request is built, so an unknown language is refused before any synthesis is queued.
std::string voiceOrRefuse(EspeakEngine& engine, const std::string& languageCode) {
    std::string voice = engine.voiceFor(languageCode);
    if (voice.empty())
        throw InvalidInput("The offline voice does not speak the language \"" + languageCode +
                           "\". Choose a language code that espeak-ng knows, such as "
                           "\"en\" or \"fr\".");
    return voice;
}

// Owns its text and voice but only borrows the engine and the client's workers, so a request with
// workers must not outlive its client.
class OfflineRequest : public SpeechRequest {
public:
    OfflineRequest(EspeakEngine& engine, SpeechWorkers* workers, std::string text,
                   std::string voice, int wordsPerMinute)
        : engine_(engine),
          workers_(workers),
          text_(std::move(text)),
          voice_(std::move(voice)),
          rate_(wordsPerMinute) {}

    void speakInto(AudioOutput& output, const CancelToken* stop) override {
        if (workers_)
            workers_->speak(text_, voice_, rate_, output, stop);
        else
            speakOffline(engine_, text_, voice_, rate_, output, stop);
    }

private:
    EspeakEngine& engine_;
    SpeechWorkers* workers_;
    const std::string text_;
    const std::string voice_;
    const int rate_;
};

class OfflineClient : public SpeechClient {
public:
    OfflineClient(EspeakEngine& engine, const OfflineSpeechOptions& options, std::string worker)
        : engine_(engine), rate_(options.wordsPerMinute) {
        if (!worker.empty())
            workers_ = std::make_unique<SpeechWorkers>(std::move(worker), options.chaptersAtOnce);
    }

    std::unique_ptr<SpeechRequest> buildRequest(const std::string& text,
                                                const std::string& languageCode) override {
        return std::make_unique<OfflineRequest>(engine_, workers_.get(), text,
                                                voiceOrRefuse(engine_, languageCode), rate_);
    }

    // Without workers the answer is 1, because the one engine runs its jobs one after another.
    std::size_t chaptersAtOnce() const override { return workers_ ? workers_->count() : 1; }

    std::string voiceDescription(const std::string& languageCode) const override {
        return offlineVoiceDescription(engine_, languageCode, rate_);
    }

private:
    EspeakEngine& engine_;
    const int rate_;
    std::unique_ptr<SpeechWorkers> workers_;
};

}  // namespace

void speakOffline(EspeakEngine& engine, const std::string& text, const std::string& voice,
                  int wordsPerMinute, AudioOutput& output, const CancelToken* stop) {
    throwIfCancelled(stop);
    Mp3Encoder encoder(engine.sampleRate());
    SampleQueue queue(kSamplesPerBlock, kBlocksWaiting);
    // The engine's final empty call closes the queue even when espeak fails, which lets the loop
    // below end. Returning false on cancellation makes the engine stop early without reporting an
    // error.
    std::future<void> spoken =
        engine.speak(text, voice, wordsPerMinute, [&queue, stop](std::span<const short> samples) {
            if (!samples.empty()) return !cancelRequested(stop) && queue.push(samples);
            queue.close();
            return true;
        });
    SynthesisWait wait(queue, spoken);
    for (auto block = queue.pop(); !block.empty(); block = queue.pop())
        output.write(bytesOf(encoder.encode(block)));
    // Rethrows a synthesis error before the stream is finished. The cancellation check after it is
    // needed because a stopped synthesis counts as a success here; without it a cut-off chapter
    // would be completed as if whole.
    spoken.get();
    throwIfCancelled(stop);
    // Write these bytes before calling tagFrame(), which reuses the buffer they lie in.
    output.write(bytesOf(encoder.finish()));
    // The placeholder frame at the start gets the stream's final length and seek table.
    output.overwriteStart(bytesOf(encoder.tagFrame()));
}

std::string offlineVoiceDescription(EspeakEngine& engine, const std::string& languageCode,
                                    int wordsPerMinute) {
    // Rate 0 is replaced by the actual default, so both ways of asking for it give the same
    // description. Likewise "FR" and "fr" both give "language=fr".
    const int rate = wordsPerMinute == 0 ? EspeakEngine::defaultRate() : wordsPerMinute;
    return "engine=offline\nlanguage=" + lowerCase(languageCode) +
           "\nvoice=" + engine.voiceFor(languageCode) + "\nrate=" + std::to_string(rate) +
           "\nespeak-ng=" + EspeakEngine::version() + "\nlame=" + get_lame_version() + " " +
           Mp3Encoder::lameCommandLineOptions(engine.sampleRate()) + "\n";
}

std::unique_ptr<SpeechClient> makeOfflineSpeechClient(const OfflineSpeechOptions& options) {
    // 0 passes as the request for the default; otherwise 80 and 450 are accepted, 79 and 451
    // refused. Checking first means a bad rate never starts the engine.
    if (options.wordsPerMinute != 0 && (options.wordsPerMinute < EspeakEngine::kMinRate ||
                                        options.wordsPerMinute > EspeakEngine::kMaxRate))
        throw InvalidInput("The offline voice's speech rate must be " +
                           std::to_string(EspeakEngine::kMinRate) + " to " +
                           std::to_string(EspeakEngine::kMaxRate) + " words a minute, not " +
                           std::to_string(options.wordsPerMinute) + ".");
    std::string worker = options.workerPath.empty() ? findSpeechWorker() : options.workerPath;
    // The engine starts in this process even when workers do the speaking, since voice lookup and
    // descriptions use it; a failed start therefore throws here.
    return std::make_unique<OfflineClient>(EspeakEngine::instance(), options, std::move(worker));
}

}  // namespace sorrelin::platform
