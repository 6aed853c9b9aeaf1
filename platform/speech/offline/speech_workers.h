#pragma once
// The worker processes that let the offline voice speak several chapters at once: espeak-ng
// keeps its state in globals, so each process speaks one text at a time, and each chapter is
// spoken by a fresh process, so that its audio never depends on what was spoken before. Workers are
// clean programs started with posix_spawn (never a fork of this process, which may be a GTK
// program), in a process group of their own so that a Ctrl-C reaches only this process, which
// then ends them itself. A worker whose socket closes (this process ended) ends too.

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/cancellation.h"

namespace sorrelin::platform {

// The name of the worker program, as installed beside the programs or in a libexec folder.
inline constexpr const char* kSpeechWorkerName = "sorrelin-speech-worker";

// Where the worker program is: beside the running program (the build folder, or a bin folder
// that holds it), else in <prefix>/libexec/sorrelin/ or <prefix>/libexec/, where <prefix> is
// the folder above the running program's. Empty when none is there.
std::string findSpeechWorker();

class SpeechWorkers {
public:
    // Starts a worker for each chapter, at most `count` at a time.
    SpeechWorkers(std::string program, std::size_t count);
    // Every worker has ended by then: each is waited for when its chapter is done.
    ~SpeechWorkers();
    SpeechWorkers(const SpeechWorkers&) = delete;
    SpeechWorkers& operator=(const SpeechWorkers&) = delete;

    std::size_t count() const { return count_; }

    // Has a new worker speak `text` into `output`; waits while `count` are busy. Throws
    // what the worker reported (as the same kind of error), ServiceError when the worker
    // cannot start or dies, or Cancelled soon after `stop` is requested, having ended the
    // worker.
    void speak(const std::string& text, const std::string& voice, int wordsPerMinute,
               AudioOutput& output, const CancelToken* stop);

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1;
    };
    Worker take();
    void end(Worker& worker, bool kill);  // and forgets it
    Worker start();

    const std::string program_;
    const std::size_t count_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t running_ = 0;  // started and not yet ended
};

}  // namespace sorrelin::platform
