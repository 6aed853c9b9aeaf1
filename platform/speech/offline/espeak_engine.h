#pragma once
// The process's one espeak-ng. The library keeps all its state in globals, so one thread of
// its own, started on first use and kept until the process ends, initialises it, selects
// voices and synthesises; callers hand it jobs, which it runs one after another. However many
// speech clients exist, espeak is never entered from two threads.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

namespace sorrelin::platform {

struct EspeakJob;

class EspeakEngine {
public:
    // Gets each block of 16-bit mono samples as espeak makes it, on the engine's thread, and
    // then once with no samples when the synthesis has ended, however it ended. Returns false
    // to stop the synthesis. What it throws ends the job and is rethrown to the job's owner.
    using SampleSink = std::function<bool(std::span<const short> samples)>;

    // Starts espeak-ng on first use. Throws ServiceError when it cannot start (for example,
    // its voice data is missing); a later call tries again.
    static EspeakEngine& instance();

    ~EspeakEngine();
    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

    int sampleRate() const { return sampleRate_; }

    // The voice espeak speaks a language code with ("en", "fr", "de", "en-us"; letter case
    // does not matter), or an empty text when it knows none.
    std::string voiceFor(std::string_view languageCode) const;

    // Queues the synthesis of `text` (UTF-8, read as plain text: "<" is spoken, never markup)
    // with `voice`, an answer of voiceFor(), at `wordsPerMinute` (kMinRate to kMaxRate, or 0
    // for espeak's own default). The future is ready when the sink has had its last call; it
    // carries a ServiceError when espeak fails, or what the sink threw.
    std::future<void> speak(std::string text, std::string voice, int wordsPerMinute,
                            SampleSink sink);

    // The speech rates espeak takes, in words per minute, and the one it speaks at unless told.
    static constexpr int kMinRate = 80;
    static constexpr int kMaxRate = 450;
    static int defaultRate();
    // espeak-ng's own version, as it reports it; needs no started engine.
    static std::string version();

private:
    EspeakEngine();
    void run(std::promise<void>& started);
    void start();
    void perform(EspeakJob& job);
    void selectVoice(const std::string& voice);

    int sampleRate_ = 0;
    std::map<std::string, std::string> voices_;  // language code in lower case -> voice
    std::string currentVoice_;                   // the engine thread's
    int currentRate_ = 0;                        // the engine thread's

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::unique_ptr<EspeakJob>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sorrelin::platform
