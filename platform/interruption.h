#pragma once
// What happens when the user interrupts the program (Ctrl-C, `kill`, a closed terminal): SIGINT,
// SIGTERM and SIGHUP remove every temporary file the program has in flight, then end the process
// as that signal would. Nothing half-written is left beside the user's files.
//
// The pieces, for any part of the program that writes files or runs long:
// - installInterruptionHandling() is called once, first thing in main(), by each program.
// - TemporaryFileGuard registers a temporary file for removal on interruption (AtomicFile
//   registers each of its temporary files, so its users need do nothing).
// - An operation that wants to stop cleanly instead of being ended at once (a conversion that
//   reports which chapters are done, worker processes to stop) holds a DeferredInterruption:
//   while one lives, the first signal only records the request. The operation then learns it
//   from interruptionRequested() (polling, or by waiting on interruptionWakeFd() next to its
//   own descriptors), unwinds, for instance by throwIfInterrupted()'s Interrupted exception, so
//   that every AtomicFile removes its own temporary file, and the caller ends the process with
//   endAsInterrupted(). A second signal ends the process at once, as without a deferral.
// - addInterruptionHook() runs an async-signal-safe function of the program's own just before
//   the process ends by a signal (for instance to send SIGTERM to worker processes).
//
// The signal handler uses only async-signal-safe calls (unlink, write, sigaction, raise,
// _exit) and lock-free atomics, so it may run on any thread at any moment.

#include <exception>
#include <string>

namespace sorrelin::platform {

enum class InterruptionEnding {
    // The process exits with status 128 + the signal's number (130 for SIGINT, 143 for
    // SIGTERM, 129 for SIGHUP), as a terminal tool reports it.
    ExitStatus,
    // The process is ended by the signal itself, with the system's default action, as any
    // program that does not handle it (the window simply goes away).
    Signal,
};

// Installs the handlers of SIGINT, SIGTERM and SIGHUP. `program` starts the one line written to
// the error stream when a signal ends the process ("<program>: interrupted by SIGINT; ...").
// A signal that was ignored when the program started (nohup, a background job of a shell
// without job control) stays ignored. Call once, before any other thread starts.
void installInterruptionHandling(const std::string& program, InterruptionEnding ending);

// Keeps `path` on the list of files removed when a signal ends the process, until destroyed.
// The path is made absolute here, so a later change of the working directory does not matter.
// Register before the file is created, and check processIsEnding() right after creating it
// (AtomicFile does both), so that no moment is left in which a signal could miss the file.
// Throws IoError when more files are in flight at once than the list holds (hundreds).
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(const std::string& path);
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    // Points the entry at another path (a new name tried after a clash).
    void retarget(const std::string& path);

private:
    int slot_;
};

// While one lives (they nest), the first SIGINT, SIGTERM or SIGHUP does not end the process: it
// is only recorded, for the operation to stop cleanly. A second one ends the process at once.
class DeferredInterruption {
public:
    DeferredInterruption();
    ~DeferredInterruption();
    DeferredInterruption(const DeferredInterruption&) = delete;
    DeferredInterruption& operator=(const DeferredInterruption&) = delete;
};

// The number of the signal that asked the program to stop, or 0 when none has.
int interruptionRequested();

// "SIGINT", "SIGTERM" or "SIGHUP", as the interruption's lines name them; "a signal" for any
// other. Async-signal-safe.
const char* signalName(int signal);

// A descriptor that becomes readable once a signal has been recorded, for poll() beside the
// operation's own descriptors; -1 before installInterruptionHandling().
int interruptionWakeFd();

// Thrown by throwIfInterrupted(): unwinding removes the temporary files of every AtomicFile on
// the way; whoever catches it ends the process with endAsInterrupted(signal()).
class Interrupted : public std::exception {
public:
    explicit Interrupted(int signal) : signal_(signal) {}
    int signal() const { return signal_; }
    const char* what() const noexcept override { return "interrupted"; }

private:
    int signal_;
};

// Throws Interrupted when a signal has been recorded.
void throwIfInterrupted();

// Ends the process as `signal` would have: removes the temporary files still registered,
// writes the line to the error stream, then exits with 128 + signal or re-raises the signal,
// as installInterruptionHandling() was told.
[[noreturn]] void endAsInterrupted(int signal);

// Runs `hook(signal)` just before a signal ends the process, after the temporary files are
// removed. It must be async-signal-safe. At most a few hooks; throws IoError beyond.
void addInterruptionHook(void (*hook)(int signal));

// True once a signal is ending the process on some thread. A file created after this moment may
// have been missed by the removal, so code that has just created one checks this and, if so,
// removes the file itself and calls awaitProcessEnd().
bool processIsEnding();
// Blocks the calling thread until the thread that is ending the process has ended it.
[[noreturn]] void awaitProcessEnd();

// In a child made with fork() that goes on running the program's code (a worker process): the
// parent's temporary files are the parent's to remove, so the child's list starts empty.
void forgetTemporaryFilesAfterFork();

}  // namespace sorrelin::platform
