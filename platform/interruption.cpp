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

namespace sorrelin::platform {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A slot goes Free -> Claimed (its path being written, which the handler leaves alone) ->
// Armed (the handler removes the file) -> Free again when the guard is done with it. The
// handler takes an armed slot to Removing before reading its path, so the path cannot change
// under it; a slot in Removing is never reused, since the process is about to end.
enum SlotState : int { Free, Claimed, Armed, Removing };

constexpr std::size_t kSlots = 256;
constexpr std::size_t kPathBytes = 4096;

struct Slot {
    std::atomic<int> state{Free};
    char path[kPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs lock-free atomics");

std::array<Slot, kSlots> slots;

constexpr std::size_t kHooks = 4;
std::array<std::atomic<void (*)(int)>, kHooks> hooks{};

std::atomic<int> deferrals{0};
std::atomic<int> requested{0};
std::atomic<bool> ending{false};
int wakePipe[2] = {-1, -1};
InterruptionEnding endingKind = InterruptionEnding::ExitStatus;

// One ready-made line per signal, since the handler cannot build one.
struct Line {
    char text[256];
    std::size_t size = 0;
};
std::array<Line, std::size(kSignals)> lines;

int indexOf(int signal) {
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (kSignals[i] == signal) return static_cast<int>(i);
    return -1;
}

void removeTemporaryFiles() {
    for (Slot& slot : slots) {
        int armed = Armed;
        if (slot.state.compare_exchange_strong(armed, Removing)) ::unlink(slot.path);
    }
}

void writeLine(int signal) {
    const int index = indexOf(signal);
    if (index < 0) return;
    const Line& line = lines[static_cast<std::size_t>(index)];
    std::size_t written = 0;
    while (written < line.size) {
        const ssize_t got = ::write(STDERR_FILENO, line.text + written, line.size - written);
        if (got <= 0 && errno != EINTR) return;
        if (got > 0) written += static_cast<std::size_t>(got);
    }
}

void onSignal(int signal) {
    const int savedErrno = errno;
    int none = 0;
    if (deferrals.load() > 0 && requested.compare_exchange_strong(none, signal)) {
        if (wakePipe[1] >= 0) {
            [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], "!", 1);
        }
        errno = savedErrno;
        return;
    }
    endAsInterrupted(signal);
}

void copyPath(Slot& slot, const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string full = error ? path : absolute.string();
    if (full.size() >= kPathBytes)
        throw IoError("Cannot write \"" + path + "\": its path is longer than " +
                      std::to_string(kPathBytes - 1) + " bytes.");
    std::memcpy(slot.path, full.c_str(), full.size() + 1);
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
    for (const int signal : kSignals) sigaddset(&action.sa_mask, signal);
    for (const int signal : kSignals) {
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;  // nohup's choice stands
        ::sigaction(signal, &action, nullptr);
    }
}

TemporaryFileGuard::TemporaryFileGuard(const std::string& path) : slot_(-1) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        int free = Free;
        if (!slots[i].state.compare_exchange_strong(free, Claimed)) continue;
        try {
            copyPath(slots[i], path);
        } catch (...) {
            slots[i].state.store(Free);
            throw;
        }
        slots[i].state.store(Armed);
        slot_ = static_cast<int>(i);
        return;
    }
    throw IoError("Cannot write \"" + path + "\": more than " + std::to_string(kSlots) +
                  " files are being written at once.");
}

TemporaryFileGuard::~TemporaryFileGuard() {
    int armed = Armed;
    // Removing: a signal handler has it, and the process is about to end.
    slots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(armed, Free);
}

void TemporaryFileGuard::retarget(const std::string& path) {
    Slot& slot = slots[static_cast<std::size_t>(slot_)];
    int armed = Armed;
    if (!slot.state.compare_exchange_strong(armed, Claimed)) awaitProcessEnd();  // ending
    try {
        copyPath(slot, path);
    } catch (...) {
        slot.state.store(Armed);
        throw;
    }
    slot.state.store(Armed);
}

DeferredInterruption::DeferredInterruption() { ++deferrals; }
DeferredInterruption::~DeferredInterruption() { --deferrals; }

int interruptionRequested() { return requested.load(); }

int interruptionWakeFd() { return wakePipe[0]; }

void throwIfInterrupted() {
    if (const int signal = requested.load(); signal != 0) throw Interrupted(signal);
}

bool processIsEnding() { return ending.load(); }

void awaitProcessEnd() {
    for (;;) ::pause();
}

void endAsInterrupted(int signal) {
    // Set before the files are removed, so that a thread creating one meanwhile sees it.
    if (ending.exchange(true)) awaitProcessEnd();  // another thread is ending the process

    removeTemporaryFiles();
    for (auto& hook : hooks)
        if (void (*run)(int) = hook.load()) run(signal);
    writeLine(signal);
    if (endingKind == InterruptionEnding::Signal) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signal, &fallback, nullptr);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
    }
    ::_exit(128 + signal);
}

void addInterruptionHook(void (*hook)(int signal)) {
    for (auto& slot : hooks) {
        void (*empty)(int) = nullptr;
        if (slot.compare_exchange_strong(empty, hook)) return;
    }
    throw IoError("Too many interruption hooks: at most " + std::to_string(kHooks) + ".");
}

void forgetTemporaryFilesAfterFork() {
    for (Slot& slot : slots) slot.state.store(Free);
}

}  // namespace sorrelin::platform
