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
#include "platform/interruption_table.h"

namespace sorrelin::platform {

namespace {

// The same table as elsewhere, though the handler here, on a thread of its own, could allocate.
interruption::TemporaryFileTable<std::wstring> temporaryFiles;
interruption::Hooks hooks;

std::atomic<int> deferrals{0};
std::atomic<int> requested{0};
std::atomic<bool> ending{false};
std::string programName = "sorrelin";

// What the user did, for the line that says why the program ended.
const char* eventName(int signal) { return signal == SIGINT ? "Ctrl-C" : "a request to close"; }

void removeTemporaryFiles() {
    // The writer's handle shares deletion, so the name goes now and the file with the
    // process's last handle.
    temporaryFiles.removeAll([](const std::wstring& path) { DeleteFileW(path.c_str()); });
}

BOOL WINAPI onConsoleEvent(DWORD event) {
    const int signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    if (deferrals.load() > 0 && requested.compare_exchange_strong(none, signal)) return TRUE;
    endAsInterrupted(signal);
}

void storeAbsoluteWide(std::wstring& stored, const std::string& path) {
    std::error_code error;
    const std::filesystem::path given = pathFromUtf8(path);
    const std::filesystem::path absolute = std::filesystem::absolute(given, error);
    stored = error ? given.native() : absolute.native();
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

TemporaryFileGuard::TemporaryFileGuard(const std::string& path)
    : slot_(temporaryFiles.claim(path, storeAbsoluteWide)) {}

TemporaryFileGuard::~TemporaryFileGuard() { temporaryFiles.release(slot_); }

void TemporaryFileGuard::retarget(const std::string& path) {
    if (!temporaryFiles.retarget(slot_, path, storeAbsoluteWide)) awaitProcessEnd();  // ending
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
    hooks.runAll(signal);
    std::fprintf(stderr, "%s: interrupted by %s; no half-written file was left behind.\n",
                 programName.c_str(), eventName(signal));
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(128 + signal));
}

void addInterruptionHook(void (*hook)(int signal)) { hooks.add(hook); }

// There is no fork() on Windows; a worker process starts with an empty table of its own.
void forgetTemporaryFilesAfterFork() { temporaryFiles.forgetAll(); }

}  // namespace sorrelin::platform
