// The offline voice speaking chapters in worker processes: the same audio for any number at
// once, and what a dying worker, a full disk or a stop leave behind.

#include "platform/speech/offline/speech_workers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/pipeline.h"
#include "platform/errors.h"
#include "platform/speech/offline/offline_speech.h"
#include "tests/support/expect_error.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/process_state.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string workerProgram() { return SORRELIN_BINARY_DIR "/sorrelin-speech-worker"; }

std::unique_ptr<platform::SpeechClient> pooled(std::size_t chaptersAtOnce) {
    platform::OfflineSpeechOptions options;
    options.chaptersAtOnce = chaptersAtOnce;
    options.workerPath = workerProgram();
    return platform::makeOfflineSpeechClient(options);
}

std::vector<std::string> chapters() {
    std::vector<std::string> texts;
    for (int n = 1; n <= 7; ++n)
        texts.push_back(n == 4 ? "12 ... 13"
                               : "Chapter " + std::to_string(n) +
                                     ". The lamps were lit along the harbour wall, one by one.");
    return texts;
}

std::map<std::string, std::string> filesIn(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

bool waitUntil(const std::function<bool()>& ready) {
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

TEST(SpeechWorkers, AnyNumberAtOnceWritesTheSameFiles) {
    ScratchDir one, three;
    const auto single = pooled(1);
    const auto several = pooled(3);
    EXPECT_EQ(single->chaptersAtOnce(), 1u);
    EXPECT_EQ(several->chaptersAtOnce(), 3u);
    audioConvert(chapters(), one.path().string(), "en", *single);
    audioConvert(chapters(), three.path().string(), "en", *several);

    const auto files = filesIn(three.path());
    EXPECT_EQ(files, filesIn(one.path()));
    EXPECT_EQ(files.size(), 6u);
    EXPECT_FALSE(files.contains("4.mp3"));
    for (const auto& [name, bytes] : files) {
        EXPECT_GT(decodeMp3(bytes).seconds(), 2.0) << name;
        // The window's files are the bare audio, as they always were: no tag.
        EXPECT_FALSE(bytes.starts_with("ID3")) << name;
    }
    // Each chapter is spoken by a fresh worker: the same text gives the same bytes wherever
    // it stands.
    ScratchDir alone;
    audioConvert({"", "", "", "", "", "", chapters()[6]}, alone.path().string(), "en", *several);
    EXPECT_EQ(readFile(alone.file("7.mp3")), files.at("7.mp3"));
    EXPECT_TRUE(childProcessesOf(getpid()).empty());
}

TEST(SpeechWorkers, LanguageIsCheckedBeforeAnyWorkerStarts) {
    const auto client = pooled(2);
    EXPECT_TRUE(throwsNaming<InvalidInput>([&] { client->buildRequest("Hello.", "xx-nowhere"); },
                                           {"xx-nowhere", "offline voice"}));
    EXPECT_TRUE(childProcessesOf(getpid()).empty());
}

TEST(SpeechWorkers, WorkerThatDiesNamesTheFileAndLeavesTheChaptersBeforeIt) {
    ScratchDir folder;
    const auto client = pooled(2);
    std::string longer;
    for (int i = 0; i < 200; ++i) longer += "The boats came in as the lamps were lit. ";
    std::vector<std::string> texts = {"The first chapter.", "The second chapter.", longer, longer,
                                      longer};
    // Once the short chapters are done, the workers alive are speaking long ones.
    std::thread killer([&folder] {
        waitUntil([&folder] {
            if (!fs::exists(folder.file("2.mp3"))) return false;
            const std::vector<int> workers = childProcessesOf(getpid());
            if (workers.empty()) return false;
            ::kill(*std::max_element(workers.begin(), workers.end()), SIGKILL);
            return true;
        });
    });
    const std::optional<std::string> message = messageOf<ServiceError>(
        [&] { audioConvert(texts, folder.path().string(), "en", *client); });
    killer.join();
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("worker process stopped"), std::string::npos) << *message;
    EXPECT_NE(message->find("signal 9"), std::string::npos) << *message;
    // Whichever chapter's worker was killed, the files are the chapters before it.
    const auto files = filesIn(folder.path());
    for (std::size_t n = 1; n <= files.size(); ++n)
        EXPECT_TRUE(files.contains(std::to_string(n) + ".mp3")) << n;
    EXPECT_NE(message->find(folder.file(std::to_string(files.size() + 1) + ".mp3")),
              std::string::npos)
        << *message;
    EXPECT_TRUE(childProcessesOf(getpid()).empty());
}

TEST(SpeechWorkers, FullDiskNamesTheFileAndLeavesNoTemporaryFile) {
    ScratchDir folder;
    const auto client = pooled(3);
    std::string longer;
    for (int i = 0; i < 60; ++i) longer += "The boats came in as the lamps were lit. ";
    const std::string first = "A short first chapter.";
    {
        ScratchDir probe;
        audioConvert({first}, probe.path().string(), "en", *client);
        const auto size = fs::file_size(probe.file("1.mp3"));
        FileSizeLimit limit(size + 1000);
        EXPECT_TRUE(throwsNaming<IoError>(
            [&] {
                audioConvert({first, longer, longer}, folder.path().string(), "en", *client);
            },
            {folder.file("2.mp3")}));
    }
    EXPECT_EQ(fileNamesIn(folder.path()), (std::set<std::string>{"1.mp3"}));
    EXPECT_TRUE(childProcessesOf(getpid()).empty());
}

TEST(SpeechWorkers, StopEndsTheWorkerAndThrowsCancelled) {
    platform::SpeechWorkers workers(workerProgram(), 1);
    std::string longest;
    for (int i = 0; i < 3000; ++i) longest += "The boats came in as the lamps were lit. ";
    platform::CancelToken stop;
    platform::MemoryAudioOutput output("1.mp3");
    std::thread stopper([&] {
        waitUntil([] { return !childProcessesOf(getpid()).empty(); });
        std::this_thread::sleep_for(100ms);
        stop.request(SIGINT);
    });
    EXPECT_THROW(workers.speak(longest, "gmw/en", 0, output, &stop), platform::Cancelled);
    stopper.join();
    EXPECT_TRUE(childProcessesOf(getpid()).empty());
}

TEST(SpeechWorkers, FoundBesideTheProgramOrNotAtAll) {
    // This test's program lies in tests/, where no worker is: the voice then speaks in this
    // process, one chapter at a time.
    EXPECT_EQ(platform::findSpeechWorker(), "");
    platform::OfflineSpeechOptions options;
    options.chaptersAtOnce = 4;
    EXPECT_EQ(platform::makeOfflineSpeechClient(options)->chaptersAtOnce(), 1u);
    // Run by hand, the worker says what it is for.
    const ProcessResult byHand = runProcess(workerProgram(), {"--help"});
    EXPECT_EQ(byHand.exitCode, 2);
    EXPECT_NE(byHand.err.find("not meant to be run by hand"), std::string::npos) << byHand.err;
}

}  // namespace
}  // namespace sorrelin::test
