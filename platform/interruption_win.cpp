// Interruption on Windows: Ctrl-C, Ctrl-Break, a closed console window, logoff and shutdown
// reach the program as console control events, on a thread of their own, which removes the
// temporary files in flight and ends the process. Ctrl-C counts as SIGINT (exit status 130),
// the others as SIGTERM (143), as on the other systems. A window program started without a
// console gets no such events; closing its window is the window's own affair.

#include <windows.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/interruption.h"

namespace sorrelin::platform {

namespace {

// The same fixed table as elsewhere, though the handler here could allocate: a slot goes Free ->
// Claimed -> Armed -> Free, or to Removing once the process is ending.
enum SlotState : int { Free, Claimed, Armed, Removing };

constexpr std::size_t kSlots = 256;

struct Slot {
    std::atomic<int> state{Free};
    std::wstring path;
};

std::array<Slot, kSlots> slots;

constexpr std::size_t kHooks = 4;
std::array<std::atomic<void (*)(int)>, kHooks> hooks{};

std::atomic<int> deferrals{0};
std::atomic<int> requested{0};
std::atomic<bool> ending{false};
std::string programName = "sorrelin";

// What the user did, for the line that says why the program ended.
const char* eventName(int signal) { return signal == SIGINT ? "Ctrl-C" : "a request to close"; }

void removeTemporaryFiles() {
    for (Slot& slot : slots) {
        int armed = Armed;
        // The writer's handle shares deletion, so the name goes now and the file with the
        // process's last handle.
        if (slot.state.compare_exchange_strong(armed, Removing)) DeleteFileW(slot.path.c_str());
    }
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    if (deferrals.load() > 0 && requested.compare_exchange_strong(none, signal)) return TRUE;
    endAsInterrupted(signal);
}

std::wstring absoluteWide(const std::string& path) {
    std::error_code error;
    const std::filesystem::path given = pathFromUtf8(path);
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    return error ? given.native() : absolute.native();
}

}  // namespace

// The console events stand for these two; Windows has no SIGHUP.
const char* signalName(int signal) {
    switch (signal) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}

// Windows has no default action of a signal to end with: both endings exit with the status a
// shell shows for the signal.
void installInterruptionHandling(const std::string& program, InterruptionEnding) {
    programName = program;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

TemporaryFileGuard::TemporaryFileGuard(const std::string& path) : slot_(-1) {
    for (std::size_t i = 0; i < kSlots; ++i) {
        int free = Free;
        if (!slots[i].state.compare_exchange_strong(free, Claimed)) continue;
        try {
            slots[i].path = absoluteWide(path);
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
    slots[static_cast<std::size_t>(slot_)].state.compare_exchange_strong(armed, Free);
}

void TemporaryFileGuard::retarget(const std::string& path) {
    Slot& slot = slots[static_cast<std::size_t>(slot_)];
    int armed = Armed;
    if (!slot.state.compare_exchange_strong(armed, Claimed)) awaitProcessEnd();  // ending
    try {
        slot.path = absoluteWide(path);
    } catch (...) {
        slot.state.store(Armed);
        throw;
    }
    slot.state.store(Armed);
}

DeferredInterruption::DeferredInterruption() { ++deferrals; }
DeferredInterruption::~DeferredInterruption() { --deferrals; }

int interruptionRequested() { return requested.load(); }

// Nothing here waits on descriptors with poll(); an operation polls interruptionRequested().
int interruptionWakeFd() { return -1; }

void throwIfInterrupted() {
    if (const int signal = requested.load(); signal != 0) throw Interrupted(signal);
}

bool processIsEnding() { return ending.load(); }

void awaitProcessEnd() {
    for (;;) Sleep(INFINITE);
}

void endAsInterrupted(int signal) {
    if (ending.exchange(true)) awaitProcessEnd();  // another thread is ending the process
    removeTemporaryFiles();
    for (auto& hook : hooks)
        if (void (*run)(int) = hook.load()) run(signal);
    std::fprintf(stderr, "%s: interrupted by %s; no half-written file was left behind.\n",
                 programName.c_str(), eventName(signal));
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(128 + signal));
}

void addInterruptionHook(void (*hook)(int signal)) {
    for (auto& slot : hooks) {
        void (*empty)(int) = nullptr;
        if (slot.compare_exchange_strong(empty, hook)) return;
    }
    throw IoError("Too many interruption hooks: at most " + std::to_string(kHooks) + ".");
}

// There is no fork() on Windows; a worker process starts with an empty table of its own.
void forgetTemporaryFilesAfterFork() {
    for (Slot& slot : slots) slot.state.store(Free);
}

}  // namespace sorrelin::platform
