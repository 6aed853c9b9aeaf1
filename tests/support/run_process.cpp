/*
 * Starts a child with posix_spawn, its output going to a pipe and its errors to a pipe or a
 * pseudo-terminal, and gathers what it writes until both streams end. The constructor prepares
 * descriptors, arguments and environment; wait() then drains the streams, reaps the child and
 * turns its status into an exit code. The object owns the process id and both reading ends until
 * wait() takes them over, and the destructor kills a child that was not waited for. The search for
 * child processes stands apart and reads /proc.
 */
#include "tests/support/run_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace sorrelin::test {

namespace {

// Reads errno, so call it before anything else can change it.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Closes the descriptor when the runner is done with it, also on a failure.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }
    // Gives the descriptor up to the caller; the destructor then has nothing to close.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Inherited variables named in changes are left out first, then those with a value are added, so
// no name appears twice. With LANG set to "C" and HOME to nullopt, the child gets LANG=C and no
// HOME.
std::vector<std::string> childEnvironment(
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        if (!changes.contains(name)) result.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The pointers lead into texts, which must stay alive and unchanged until the spawn is done. The
// closing null marks the end of the list for exec.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Reads both streams to their end at once, so that a child filling one pipe never blocks
// while the other is being waited for.
void drain(int outFd, int errFd, ProcessResult& result) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        for (int i = 0; i < 2; ++i) {
            // A finished stream has its fd set to -1, which poll() passes over. Any event leads to
            // a read, since a hang-up without data is reported as POLLHUP even though only POLLIN
            // was asked for.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno == EIO) {
                // EIO: a pseudo-terminal's way of saying that the child closed its end.
                fds[i].fd = -1;
                --open;
            } else if (errno != EINTR && errno != EAGAIN) {
                fail("read");
            }
        }
    }
}

}  // namespace

RunningProcess::RunningProcess(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const ProcessOptions& options) {
    int outPipe[2];
    // Close-on-exec keeps these ends out of other children, which would otherwise hold a writing
    // end open and delay the end of the stream. The copies that dup2 makes in the child do not
    // carry the flag.
    if (pipe2(outPipe, O_CLOEXEC) != 0) fail("pipe2");
    Descriptor outRead(outPipe[0]), outWrite(outPipe[1]);

    Descriptor errRead, errWrite;
    if (options.errorStreamIsTerminal) {
        int master = -1, slave = -1;
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) fail("openpty");
        errRead.reset(master);
        errWrite.reset(slave);
        // openpty() takes no close-on-exec flag, so it is set afterwards.
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
    } else {
        int errPipe[2];
        if (pipe2(errPipe, O_CLOEXEC) != 0) fail("pipe2");
        errRead.reset(errPipe[0]);
        errWrite.reset(errPipe[1]);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out these actions in the order they are added, before the program starts.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errWrite.get(), STDERR_FILENO);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(options.environment);
    std::vector<char*> argvPointers = pointersTo(argv), envpPointers = pointersTo(envp);

    pid_t child = -1;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argvPointers.data(),
                                    envpPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, where fail() looks for it.
    if (spawned != 0) {
        errno = spawned;
        fail("cannot start " + program);
    }
    // Only the child holds the writing ends now, so the streams end when it does.
    pid_ = child;
    // Ownership moves to the object only once the child runs. After an earlier throw the
    // destructor is not called, and the local descriptors close themselves.
    outFd_ = outRead.release();
    errFd_ = errRead.release();
}

RunningProcess::~RunningProcess() {
    // After wait() the id is -1, and kill() with -1 would signal every process it is allowed to
    // reach.
    if (pid_ < 0) return;
    kill(pid_, SIGKILL);
    kill(pid_, SIGCONT);
    try {
        wait();
    } catch (const std::exception&) {
        // Nothing more can be done for a child that cannot be waited for.
    }
}

// Call it once: it takes over the descriptors and the process id. The streams are drained before
// waitpid() because a child stuck on a full pipe would never exit.
ProcessResult RunningProcess::wait() {
    Descriptor outRead(outFd_), errRead(errFd_);
    outFd_ = errFd_ = -1;
    ProcessResult result;
    drain(outRead.get(), errRead.get(), result);
    int status = 0;
    const pid_t child = pid_;
    pid_ = -1;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) fail("waitpid");
    // A child ended by SIGKILL, signal 9, gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const ProcessOptions& options) {
    return RunningProcess(program, arguments, options).wait();
}

std::vector<int> childProcessesOf(int parent) {
    std::vector<int> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const std::size_t close = line.rfind(')');
        // For "42 (my (x) app) S 7" the last parenthesis is the right one, and the rest read is "S
        // 7". A process that ended since the listing leaves an empty line and is skipped here.
        if (close == std::string::npos || close + 2 >= line.size()) continue;
        std::istringstream fields(line.substr(close + 2));
        char state = 0;
        int ppid = 0;
        fields >> state >> ppid;
        // State Z is a child that has ended but has not been reaped, so it does not count as live.
        if (ppid == parent && state != 'Z') children.push_back(std::stoi(name));
    }
    return children;
}

}  // namespace sorrelin::test
