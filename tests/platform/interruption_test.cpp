// The interruption handling itself, in a child process of the test (a death test): each signal,
// sent from outside the code that writes, removes the temporary files in flight and ends the
// process the way it was told, and a deferred interruption is only recorded until a second one.

#include "platform/interruption.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <set>
#include <string>

#include "platform/atomic_file.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

using platform::InterruptionEnding;

struct Interruption {
    const char* name;
    int signal;
};

const Interruption kSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

class InterruptionEnds : public testing::TestWithParam<Interruption> {
protected:
    InterruptionEnds() { writeFile(dir_.file("book.txt"), "the user's file\n"); }

    // In the child: two files in flight, one with bytes already written, then the signal.
    void writeAndBeInterrupted(InterruptionEnding ending) {
        platform::installInterruptionHandling("tester", ending);
        platform::AtomicFile first(dir_.file("book.txt"));
        first.write(std::string(100000, 'x'));
        platform::AtomicFile second(dir_.file("1.mp3"));
        kill(getpid(), GetParam().signal);
        for (;;) pause();
    }

    std::string line() const {
        return std::string("tester: interrupted by ") + GetParam().name +
               "; no half-written file was left behind.";
    }

    void expectOnlyTheUsersFile() const {
        EXPECT_EQ(fileNamesIn(dir_.path()), std::set<std::string>{"book.txt"});
        EXPECT_EQ(readFile(dir_.file("book.txt")), "the user's file\n");
    }

    ScratchDir dir_;
};

TEST_P(InterruptionEnds, TheTerminalToolWithTheSignalsExitStatus) {
    EXPECT_EXIT(writeAndBeInterrupted(InterruptionEnding::ExitStatus),
                testing::ExitedWithCode(128 + GetParam().signal), line());
    expectOnlyTheUsersFile();
}

TEST_P(InterruptionEnds, TheWindowByTheSignalItself) {
    EXPECT_EXIT(writeAndBeInterrupted(InterruptionEnding::Signal),
                testing::KilledBySignal(GetParam().signal), line());
    expectOnlyTheUsersFile();
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptionEnds, testing::ValuesIn(kSignals),
                         [](const auto& info) { return std::string(info.param.name); });

// An operation that defers the interruption learns of it, unwinds so that its files remove
// their own temporary files, and ends the process itself; a second signal does not wait.
TEST(DeferredInterruption, IsRecordedUntilTheOperationStopsAndASecondSignalEndsAtOnce) {
    ScratchDir dir;
    const auto stopCleanly = [&] {
        platform::installInterruptionHandling("tester", InterruptionEnding::ExitStatus);
        try {
            const platform::DeferredInterruption defer;
            platform::AtomicFile file(dir.file("2.mp3"));
            kill(getpid(), SIGTERM);
            if (platform::interruptionRequested() != SIGTERM) _exit(3);
            char byte = 0;
            if (read(platform::interruptionWakeFd(), &byte, 1) != 1) _exit(4);
            platform::throwIfInterrupted();
            _exit(5);
        } catch (const platform::Interrupted& interrupted) {
            if (fileNamesIn(dir.path()).size() != 0) _exit(6);
            platform::endAsInterrupted(interrupted.signal());
        }
    };
    EXPECT_EXIT(stopCleanly(), testing::ExitedWithCode(143), "interrupted by SIGTERM");

    const auto interruptTwice = [&] {
        platform::installInterruptionHandling("tester", InterruptionEnding::ExitStatus);
        const platform::DeferredInterruption defer;
        platform::AtomicFile file(dir.file("3.mp3"));
        kill(getpid(), SIGINT);
        kill(getpid(), SIGINT);
        _exit(7);
    };
    EXPECT_EXIT(interruptTwice(), testing::ExitedWithCode(130), "interrupted by SIGINT");
    EXPECT_TRUE(fileNamesIn(dir.path()).empty());
}

}  // namespace
}  // namespace sorrelin::test
