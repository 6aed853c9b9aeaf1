#include "platform/speech/offline/espeak_engine.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>

#include "platform/errors.h"

namespace sorrelin::platform {

// One synthesis handed to the engine thread.
struct EspeakJob {
    std::string text;
    std::string voice;
    int rate = 0;
    EspeakEngine::SampleSink sink;
    std::promise<void> done;
    std::exception_ptr sinkError;
    bool stopped = false;
};

namespace {

// Length of the sample blocks espeak hands over: long enough to keep the calls few.
constexpr int kBlockMilliseconds = 200;

// The job being synthesised. Only the engine thread touches it: espeak calls back on the
// thread that asked it to speak.
EspeakJob* currentJob = nullptr;

std::string statusText(espeak_ng_STATUS status) {
    char message[512] = {};
    espeak_ng_GetStatusCodeMessage(status, message, sizeof message);
    return message;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Control characters are no speech, and espeak reads some of them as commands (U+0001 starts
// an embedded command, which can change the speed or mute the rest) or as the end of the text
// (U+0000, which would silently drop everything after it). They become spaces. UTF-8 never uses
// these byte values inside a multi-byte character, so the bytes can be replaced one by one.
std::string plainText(std::string text) {
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t' && c != '\r') || byte == 0x7f) c = ' ';
    }
    return text;
}

int onSamples(short* samples, int count, espeak_EVENT*) {
    EspeakJob* job = currentJob;
    if (job == nullptr || job->stopped) return 1;
    if (samples == nullptr || count <= 0) return 0;
    try {
        if (job->sink(std::span<const short>(samples, static_cast<std::size_t>(count)))) return 0;
    } catch (...) {
        // Nothing may unwind through espeak's C code; the error goes to the job's owner.
        job->sinkError = std::current_exception();
    }
    job->stopped = true;
    return 1;
}

// Each spoken language of espeak's voices, with the voice it prefers for it. Voices of the
// MBROLA family are left out: they need an external program that is rarely installed.
std::map<std::string, std::string> listVoices() {
    std::map<std::string, std::string> voices;
    std::map<std::string, int> priorities;
    for (const espeak_VOICE** voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        const std::string identifier = (*voice)->identifier ? (*voice)->identifier : "";
        if (identifier.empty() || identifier.starts_with("mb/")) continue;
        // `languages` holds entries of one priority byte and a zero-terminated language
        // name, ended by a zero priority byte. A lower priority number is a better match.
        for (const char* entry = (*voice)->languages; entry && *entry;
             entry += std::strlen(entry + 1) + 2) {
            const int priority = static_cast<unsigned char>(*entry);
            const std::string language = lowerCase(entry + 1);
            const auto known = priorities.find(language);
            if (known != priorities.end() && known->second <= priority) continue;
            priorities[language] = priority;
            voices[language] = identifier;
        }
    }
    return voices;
}

}  // namespace

EspeakEngine& EspeakEngine::instance() {
    static EspeakEngine engine;
    return engine;
}

EspeakEngine::EspeakEngine() {
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    // The promise moves into the thread, which may still be finishing with it after the wait
    // below has ended.
    thread_ = std::thread([this, started = std::move(started)]() mutable { run(started); });
    try {
        ready.get();
    } catch (...) {
        thread_.join();
        throw;
    }
}

EspeakEngine::~EspeakEngine() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::string EspeakEngine::voiceFor(std::string_view languageCode) const {
    const auto voice = voices_.find(lowerCase(languageCode));
    return voice == voices_.end() ? std::string() : voice->second;
}

int EspeakEngine::defaultRate() { return espeakRATE_NORMAL; }

std::string EspeakEngine::version() {
    const char* version = espeak_Info(nullptr);
    return version ? version : "unknown";
}

std::future<void> EspeakEngine::speak(std::string text, std::string voice, int wordsPerMinute,
                                      SampleSink sink) {
    auto job = std::make_unique<EspeakJob>();
    job->text = plainText(std::move(text));
    job->voice = std::move(voice);
    job->rate = wordsPerMinute == 0 ? defaultRate() : wordsPerMinute;
    job->sink = std::move(sink);
    std::future<void> done = job->done.get_future();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
    return done;
}

void EspeakEngine::start() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status == ENS_OK)
        status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, kBlockMilliseconds, nullptr);
    if (status != ENS_OK) {
        espeak_ng_Terminate();
        throw ServiceError("The offline voice espeak-ng could not start: " + statusText(status) +
                           ". Check that espeak-ng and its voice data (espeak-ng-data) are "
                           "installed, or choose the online speech engine.");
    }
    espeak_SetSynthCallback(onSamples);
    sampleRate_ = espeak_ng_GetSampleRate();
    voices_ = listVoices();
}

void EspeakEngine::run(std::promise<void>& started) {
    try {
        start();
    } catch (...) {
        started.set_exception(std::current_exception());
        return;
    }
    started.set_value();
    while (true) {
        std::unique_ptr<EspeakJob> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) break;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        perform(*job);
    }
    espeak_ng_Terminate();
}

void EspeakEngine::selectVoice(const std::string& voice) {
    if (voice == currentVoice_) return;
    const espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.c_str());
    if (status != ENS_OK) {
        currentVoice_.clear();
        throw ServiceError("The offline voice espeak-ng could not load its voice \"" + voice +
                           "\": " + statusText(status) + ".");
    }
    currentVoice_ = voice;
    // A voice brings its own speed: the rate is set again after each change.
    currentRate_ = 0;
}

void EspeakEngine::perform(EspeakJob& job) {
    std::exception_ptr error;
    try {
        selectVoice(job.voice);
        if (job.rate != currentRate_) {
            const espeak_ERROR status = espeak_SetParameter(espeakRATE, job.rate, 0);
            if (status != EE_OK)
                throw ServiceError("The offline voice espeak-ng refused the speech rate " +
                                   std::to_string(job.rate) + " words a minute.");
            currentRate_ = job.rate;
        }
        currentJob = &job;
        const espeak_ng_STATUS status =
            espeak_ng_Synthesize(job.text.c_str(), job.text.size() + 1, 0, POS_CHARACTER, 0,
                                 espeakCHARS_UTF8 | espeakENDPAUSE, nullptr, nullptr);
        currentJob = nullptr;
        if (job.sinkError) std::rethrow_exception(job.sinkError);
        // A synthesis the sink stopped ends early by its owner's wish, not by a fault.
        if (status != ENS_OK && !job.stopped)
            throw ServiceError(
                "The offline voice espeak-ng failed while speaking: " + statusText(status) + ".");
    } catch (...) {
        currentJob = nullptr;
        error = std::current_exception();
    }
    try {
        job.sink({});
    } catch (...) {
        if (!error) error = std::current_exception();
    }
    if (error)
        job.done.set_exception(error);
    else
        job.done.set_value();
}

}  // namespace sorrelin::platform
