/*
 * Speaks each chapter in a new child process and copies what it sends back into the chapter's
 * output. speak() takes one of count_ places, starts a worker with one end of a socket pair as its
 * standard input and output, sends the request, then reads messages until the worker reports
 * success or failure, its stream ends or a stop is requested. running_, guarded by mutex_, counts
 * the places in use; each must be given back when its worker is gone, or later chapters would wait
 * in take() for ever.
 */
#include "platform/speech/offline/speech_workers.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"
#include "platform/speech/offline/worker_protocol.h"

extern char** environ;

namespace sorrelin::platform {

namespace {

namespace fs = std::filesystem;

// How often a wait for a worker's answer looks at the stop request.
constexpr int kStopCheckMilliseconds = 50;

// Puts a waitpid() status into words for an error message. The signal number and the exit code
// share one integer, so the status is tested before either is read from it.
std::string describeEnd(int status) {
    if (WIFSIGNALED(status))
        return "it was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status)) return "it exited with status " + std::to_string(WEXITSTATUS(status));
    return "it stopped";
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal handled in this process can interrupt the wait; stopping at EINTR would leave the
    // ended child as a zombie. Any other failure gives 0.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 0;
    }
    return status;
}

// Turns a Failed message back into an exception of the kind the worker named. The payload must
// hold exactly two fields, the first a single character; kServiceError and any unknown kind both
// become ServiceError.
[[noreturn]] void rethrowFailure(const std::string& payload, const std::string& file) {
    const auto values = worker::fieldsOf(payload, 2);
    if (!values || (*values)[0].size() != 1)
        throw ServiceError("The offline voice's worker process sent a malformed answer for " +
                           file + ", which was not written.");
    const std::string& message = (*values)[1];
    switch ((*values)[0][0]) {
        case worker::kInvalidInput:
            throw InvalidInput(message);
        case worker::kIoError:
            throw IoError(message);
        default:
            throw ServiceError(message);
    }
}

}  // namespace

std::string findSpeechWorker() {
    std::error_code error;
    // This link names the running program's own file, so the search depends neither on the current
    // folder nor on PATH.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path folder = self.parent_path();
    const fs::path prefix = folder.parent_path();
    for (const fs::path& candidate :
         {folder / kSpeechWorkerName, prefix / "libexec" / "sorrelin" / kSpeechWorkerName,
          prefix / "libexec" / kSpeechWorkerName}) {
        // access() also grants X_OK for a folder that may be entered, so the candidate must be a
        // regular file as well.
        if (::access(candidate.c_str(), X_OK) == 0 && fs::is_regular_file(candidate, error))
            return candidate.string();
    }
    return {};
}

// A count of 0 becomes 1, because take() could otherwise never find a free place.
SpeechWorkers::SpeechWorkers(std::string program, std::size_t count)
    : program_(std::move(program)), count_(count < 1 ? 1 : count) {}

SpeechWorkers::~SpeechWorkers() = default;

SpeechWorkers::Worker SpeechWorkers::start() {
    int sockets[2];
    // Close-on-exec keeps these sockets out of other workers started at the same time. A copy of
    // sockets[0] in another worker would hold the connection open after this process closed its
    // own, and the worker at the far end would not see it end.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        throw ServiceError(std::string("The offline voice could not start a worker process: ") +
                           std::strerror(errno) + ".");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies that dup2 makes do not carry close-on-exec, so the worker keeps its end as
    // descriptors 0 and 1 alone.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group: a Ctrl-C in the terminal reaches this process alone, which then
    // ends the workers itself. Signals this process blocks or catches are plain in the worker.
    sigset_t none, plain;
    sigemptyset(&none);
    sigemptyset(&plain);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&plain, signal);
    // Group 0 stands for a new group numbered after the worker's own pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &plain);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string name = kSpeechWorkerName;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno, so the message below is
    // built from spawned.
    const int spawned = ::posix_spawn(&pid, program_.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(sockets[1]);
    if (spawned != 0) {
        ::close(sockets[0]);
        throw ServiceError("The offline voice could not start its worker program " + program_ +
                           ": " + std::strerror(spawned) + ".");
    }
    return {pid, sockets[0]};
}

SpeechWorkers::Worker SpeechWorkers::take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return running_ < count_; });
    ++running_;
    // The place is already counted, so the process can be started without the lock and other
    // chapters are not held up meanwhile.
    lock.unlock();
    try {
        return start();
    } catch (...) {
        // A worker that did not start gives its place back, and one waiting chapter is woken to
        // use it.
        lock.lock();
        --running_;
        freed_.notify_one();
        throw;
    }
}

// Waiting for the process removes it from the process table, and resetting worker to pid -1 tells
// speak() that nothing is left to end.
void SpeechWorkers::end(Worker& worker, bool kill) {
    if (kill) ::kill(worker.pid, SIGKILL);
    ::close(worker.socket);  // a worker waiting for its next chapter ends on this
    waitFor(worker.pid);
    worker = {};
}

void SpeechWorkers::speak(const std::string& text, const std::string& voice, int wordsPerMinute,
                          AudioOutput& output, const CancelToken* stop) {
    throwIfCancelled(stop);
    Worker worker = take();
    // Each chapter gets a worker of its own: espeak-ng carries state from one text into the
    // next (its voice's flutter), so a chapter's audio depends on its text alone only when it
    // is the first its espeak-ng speaks. Then the files are the same whichever worker speaks
    // which chapter, however many there are.
    const auto forget = [&](bool kill) {
        end(worker, kill);
        std::lock_guard lock(mutex_);
        --running_;
        freed_.notify_one();
    };
    const std::string rate = std::to_string(wordsPerMinute);
    if (!worker::send(worker.socket, worker::Type::Speak, worker::fields({voice, rate, text}))) {
        // If the worker had already died, SIGKILL changes nothing, and the wait still gives the
        // status it really ended with.
        const int status = (::kill(worker.pid, SIGKILL), waitFor(worker.pid));
        ::close(worker.socket);
        {
            std::lock_guard lock(mutex_);
            --running_;
            freed_.notify_one();
        }
        throw ServiceError("The offline voice's worker process could not take the chapter for " +
                           output.name() + " (" + describeEnd(status) +
                           "), so it was not written.");
    }
    worker::Reader reader(worker.socket);
    while (true) {
        bool ended = false;
        std::optional<worker::Message> message = reader.next(kStopCheckMilliseconds, ended);
        // Looked at before the message is used, so nothing more is written to the output once a
        // stop is seen.
        if (cancelRequested(stop)) {
            forget(true);
            throw Cancelled();
        }
        if (ended) {
            const int status = waitFor(worker.pid);
            ::close(worker.socket);
            {
                std::lock_guard lock(mutex_);
                --running_;
                freed_.notify_one();
            }
            throw ServiceError("The offline voice's worker process stopped while speaking " +
                               output.name() + " (" + describeEnd(status) +
                               "), so it was not written. Convert again; if it keeps happening, "
                               "convert with --jobs 1.");
        }
        if (!message) continue;
        try {
            switch (message->type) {
                case worker::Type::Audio:
                    output.write(message->payload);
                    break;
                case worker::Type::Rewrite:
                    output.overwriteStart(message->payload);
                    break;
                case worker::Type::Done:
                    forget(false);
                    return;
                case worker::Type::Failed:
                    // The worker is ended before the throw, so the handler below finds pid -1 and
                    // does not end it or free its place a second time.
                    forget(false);
                    rethrowFailure(message->payload, output.name());
                default:
                    throw ServiceError(
                        "The offline voice's worker process sent a malformed "
                        "answer for " +
                        output.name() + ", which was not written.");
            }
        } catch (...) {
            // After a failed write or a malformed answer the worker may still be speaking, so it
            // is killed rather than left to finish.
            if (worker.pid > 0) forget(true);
            throw;
        }
    }
}

}  // namespace sorrelin::platform
