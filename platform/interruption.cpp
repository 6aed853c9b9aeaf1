// Interruption by SIGINT, SIGTERM or SIGHUP: the temporary files in flight are removed from the
// signal handler itself, which is why the list of them is a fixed table of path buffers guarded
// by lock-free atomics instead of a container: the handler may neither allocate nor lock.

#include "platform/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"
#include "platform/interruption_table.h"

namespace sorrelin::platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

constexpr std::size_t kPathBytes = 4096;
using PathBuffer = std::array<char, kPathBytes>;

interruption::TemporaryFileTable<PathBuffer> temporaryFiles;
interruption::Hooks hooks;

// Counts the live DeferredInterruption objects; a counter rather than a flag, so that scopes may
// nest or overlap between threads.
std::atomic<int> deferrals{0};
// The first signal that arrived during a deferral, or 0. Once set it stays set.
std::atomic<int> requested{0};
std::atomic<bool> ending{false};
int wakePipe[2] = {-1, -1};
InterruptionEnding endingKind = InterruptionEnding::ExitStatus;

// One ready-made line per signal, since the handler cannot build one.
struct Line {
    char text[256];
    std::size_t size = 0;
};
// Filled before the handlers are installed; after that the handler only reads them.
std::array<Line, std::size(kSignals)> lines;

int indexOf(int signal) {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal) return static_cast<int>(i);
    return -1;
}

void removeTemporaryFiles() {
    temporaryFiles.removeAll([](const PathBuffer& path) { ::unlink(path.data()); });
}

void writeLine(int signal) {
    const int index = indexOf(signal);
    if (index < 0) return;
    const Line& line = lines[static_cast<std::size_t>(index)];
    std::size_t written = 0;
    // write may take only part of the line, so the rest is offered again.
    while (written < line.size) {
        const ssize_t got = ::write(STDERR_FILENO, line.text + written, line.size - written);
        if (got <= 0 && errno != EINTR) return;
        if (got > 0) written += static_cast<std::size_t>(got);
    }
}

void onSignal(int signal) {
    // The handler may run between a failed call and the interrupted code's look at errno.
    const int savedErrno = errno;
    int none = 0;
    // During a deferral the first signal is only recorded, for the work to notice. A second one
    // finds requested already set, so the exchange fails and the process ends at once: pressing
    // Ctrl-C twice does not wait for the work.
    if (deferrals.load() > 0 && requested.compare_exchange_strong(none, signal)) {
        // The byte makes the read end readable, which wakes a poll on it. The pipe is
        // non-blocking, so a full one cannot hang the handler.
        if (wakePipe[1] >= 0) {
            [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], "!", 1);
        }
        errno = savedErrno;
        return;
    }
    endAsInterrupted(signal);
}

void copyPath(PathBuffer& buffer, const std::string& path) {
    std::error_code error;
    // Made absolute now, so that a later change of working directory cannot lead the handler to a
    // different file.
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string full = error ? path : absolute.string();
    // The terminating null needs a byte too, so 4095 bytes is the longest path that fits.
    if (full.size() >= kPathBytes)
        throw IoError("Cannot write \"" + path + "\": its path is longer than " +
                      std::to_string(kPathBytes - 1) + " bytes.");
    std::memcpy(buffer.data(), full.c_str(), full.size() + 1);
}

}  // namespace

const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

void installInterruptionHandling(const std::string& program, InterruptionEnding ending) {
    endingKind = ending;
    // A pipe from an earlier call is kept. Without one, deferral still works but nothing is woken.
    if (wakePipe[0] < 0 && ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        const std::string text = program + ": interrupted by " + signalName(kSignals[i]) +
                                 "; no half-written file was left behind.\n";
        Line& line = lines[i];
        line.size = std::min(text.size(), sizeof line.text);
        std::memcpy(line.text, text.data(), line.size);
    }

    struct sigaction action {};
    action.sa_handler = onSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // Blocks all three while one is handled. Otherwise a second signal on the same thread could
    // find ending set and pause forever on top of the handler that was to finish the job.
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;  // nohup's choice stands
        ::sigaction(signal, &action, nullptr);
    }
}

TemporaryFileGuard::TemporaryFileGuard(const std::string& path)
    : slot_(temporaryFiles.claim(path, copyPath)) {}

TemporaryFileGuard::~TemporaryFileGuard() { temporaryFiles.release(slot_); }

// When the table refuses the change this does not return, so the caller cannot go on with the new
// path.
void TemporaryFileGuard::retarget(const std::string& path) {
    if (!temporaryFiles.retarget(slot_, path, copyPath)) awaitProcessEnd();  // ending
}

DeferredInterruption::DeferredInterruption() { ++deferrals; }
DeferredInterruption::~DeferredInterruption() { --deferrals; }

int interruptionRequested() { return requested.load(); }

// -1 when there is no pipe.
int interruptionWakeFd() { return wakePipe[0]; }

void throwIfInterrupted() {
    if (const int signal = requested.load(); signal != 0) throw Interrupted(signal);
}

bool processIsEnding() { return ending.load(); }

void awaitProcessEnd() {
    // pause returns after each handled signal, hence the loop.
    for (;;) ::pause();
}

void endAsInterrupted(int signal) {
    // Set before the files are removed, so that a thread creating one meanwhile sees it.
    if (ending.exchange(true)) awaitProcessEnd();  // another thread is ending the process

    // The files go first, since the line written last tells the user that none was left behind.
    removeTemporaryFiles();
    hooks.runAll(signal);
    writeLine(signal);
    if (endingKind == InterruptionEnding::Signal) {
        // With the default action back, raise ends the process by the signal itself, and the
        // parent sees that instead of an exit status. Left as it was, raise would lead into
        // onSignal again.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        // Inside the handler the signal is blocked, and a raised one would stay pending until the
        // handler returned.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    ::_exit(128 + signal);
}

void addInterruptionHook(void (*hook)(int signal)) { hooks.add(hook); }

// For the child: fork copies the table, and an interrupted child would otherwise remove files its
// parent is still writing.
void forgetTemporaryFilesAfterFork() { temporaryFiles.forgetAll(); }

}  // namespace sorrelin::platform
