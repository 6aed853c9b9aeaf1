// sorrelin-cli interrupted by SIGINT, SIGTERM and SIGHUP in the middle of a real import and a
// real offline conversion: the temporary file being written is removed, the user's files are
// as they were, and the exit status and the one line on the error stream name the signal.
//
// The child is stopped (SIGSTOP) the moment a temporary file appears in the folder, and the
// signal is sent while it is stopped, so the signal always lands while the file is in flight.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "pipeline/pipeline.h"
#include "tests/support/cli_world.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

bool isTemporary(const std::string& name) {
    return name.starts_with(".") && name.ends_with(".tmp");
}

std::set<std::string> temporaryFilesIn(const fs::path& folder) {
    std::set<std::string> found;
    for (const std::string& name : fileNamesIn(folder))
        if (isTemporary(name)) found.insert(name);
    return found;
}

// Waits for the first temporary file in `folder`, then stops `pid`. True when the child is
// stopped with a temporary file still in the folder; false when it got past the file first
// (it is then running again) or ended without making one.
bool stopWhileATemporaryFileIsInFlight(int pid, const fs::path& folder, int watch) {
    char buffer[4096] __attribute__((aligned(alignof(inotify_event))));
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 60'000) <= 0) return false;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0 || !isTemporary(event->name)) continue;
            kill(pid, SIGSTOP);
            int status = 0;
            if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status)) return false;
            if (!temporaryFilesIn(folder).empty()) return true;
            kill(pid, SIGCONT);
            return false;
        }
    }
}

struct Interruption {
    const char* name;
    int signal;
    int exitCode;
};

class CliInterruption : public testing::TestWithParam<Interruption> {
protected:
    // Runs sorrelin-cli with `arguments` until a temporary file shows in `folder`, interrupts
    // it there, and returns what it printed. A run that got past its file before it could be
    // stopped is run again, a few times at most.
    ProcessResult interrupt(const std::vector<std::string>& arguments, const fs::path& folder) {
        const Interruption& interruption = GetParam();
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int watch = inotify_init1(IN_CLOEXEC);
            EXPECT_GE(watch, 0);
            inotify_add_watch(watch, folder.c_str(), IN_CREATE);
            auto child = world.start(arguments, {{"SORRELIN_SPEECH", "offline"}});
            const bool inFlight = stopWhileATemporaryFileIsInFlight(child->pid(), folder, watch);
            close(watch);
            if (inFlight) {
                kill(child->pid(), interruption.signal);
                kill(child->pid(), SIGCONT);
            }
            ProcessResult result = child->wait();
            if (inFlight) return result;
            resetFolder();
        }
        ADD_FAILURE() << "the program never had a temporary file in flight in " << folder;
        return {};
    }

    virtual void resetFolder() {}

    std::string expectedLine() const {
        return std::string("sorrelin-cli: interrupted by ") + GetParam().name +
               "; no half-written file was left behind.\n";
    }

    CliWorld world;
};

class ImportInterruption : public CliInterruption {
protected:
    void SetUp() override {
        writePdf(world.inWork("book.pdf"), {"A short book.", "Its second page."});
        // A large earlier edit file keeps the import busy while its temporary files exist:
        // it is read, compared and kept aside before the new one is written.
        std::string lines;
        for (int i = 0; i < 400'000; ++i)
            lines += "the user's own edited line number " + std::to_string(i) + "\n";
        earlier_ = lines;
        resetFolder();
    }

    void resetFolder() override {
        writeFile(world.inWork("TextToEdit.txt"), earlier_);
        fs::remove(world.inWork("TextToEdit.txt~"));
    }

    std::string earlier_;
};

TEST_P(ImportInterruption, RemovesTheTemporaryFilesAndKeepsTheEditFile) {
    const ProcessResult result = interrupt({"import", "book.pdf"}, world.work());

    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    EXPECT_EQ(result.err, expectedLine());
    EXPECT_EQ(result.out, "book.pdf selected.\n");
    EXPECT_EQ(temporaryFilesIn(world.work()), std::set<std::string>{});
    EXPECT_TRUE(readFile(world.inWork("TextToEdit.txt")) == earlier_) << "the edit file changed";
    // Interrupted after the copy was complete, the copy is whole.
    if (fs::exists(world.inWork("TextToEdit.txt~"))) {
        EXPECT_TRUE(readFile(world.inWork("TextToEdit.txt~")) == earlier_);
    }
}

class ConvertInterruption : public CliInterruption {
protected:
    void SetUp() override {
        std::string chapter;
        for (int i = 0; i < 300; ++i) chapter += "This sentence is spoken slowly by the voice. ";
        toTextEditor({chapter}, world.inWork("TextToEdit.txt"));
        out_ = world.work() / "audio";
        fs::create_directories(out_);
    }

    void resetFolder() override {
        for (const std::string& name : fileNamesIn(out_)) fs::remove(out_ / name);
    }

    fs::path out_;
};

TEST_P(ConvertInterruption, RemovesTheUnfinishedAudioFile) {
    const ProcessResult result =
        interrupt({"convert", "--speech", "offline", "--out", out_.string()}, out_);

    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
    // A conversion stops cleanly and says which chapters are done: none of the one here.
    EXPECT_EQ(result.err, expectedLine().substr(0, expectedLine().size() - 2) +
                              "; no chapter was finished, run the same command again to "
                              "continue from there.\n");
    EXPECT_EQ(result.out, "Converting to en.\n");
    EXPECT_EQ(fileNamesIn(out_), std::set<std::string>{});
}

const Interruption kSignals[] = {
    {"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}, {"SIGHUP", SIGHUP, 129}};

std::string signalName(const testing::TestParamInfo<Interruption>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Signals, ImportInterruption, testing::ValuesIn(kSignals), signalName);
INSTANTIATE_TEST_SUITE_P(Signals, ConvertInterruption, testing::ValuesIn(kSignals), signalName);

}  // namespace
}  // namespace sorrelin::test
