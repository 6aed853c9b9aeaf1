#pragma once
// Runs a program as a child process and captures what it says: standard output, the error
// stream and the exit status, with the working folder and environment a test chooses.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorrelin::test {

struct ProcessResult {
    int exitCode = -1;  // 128 + the signal's number when a signal ended the process
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::filesystem::path workingDirectory;  // empty: the test's own
    // Variables to set, or to remove where the value is nullopt; the rest are inherited.
    std::map<std::string, std::optional<std::string>> environment;
    // Connects the child's error stream to a pseudo-terminal (raw mode: no line-end
    // translation) instead of a pipe, for output meant only for a terminal.
    bool errorStreamIsTerminal = false;
};

// The process ids of the live children of process `parent`, read from /proc.
std::vector<int> childProcessesOf(int parent);

// Standard input is /dev/null. Throws std::runtime_error when the program cannot be started.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options = {});

// A program started and left running, for a test that acts on it meanwhile (sends it a
// signal). Destroyed before wait(), it kills the program and waits for it.
class RunningProcess {
public:
    RunningProcess(const std::string& program, const std::vector<std::string>& arguments,
                   const ProcessOptions& options = {});
    ~RunningProcess();
    RunningProcess(const RunningProcess&) = delete;
    RunningProcess& operator=(const RunningProcess&) = delete;

    int pid() const { return pid_; }
    // Reads both streams to their end and waits for the program to end.
    ProcessResult wait();

private:
    int pid_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
};

}  // namespace sorrelin::test
