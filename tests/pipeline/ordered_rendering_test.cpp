// Positions rendered several at a time and committed strictly in order: what is on disk at
// each step, after a failure and after a cancel, for one worker and for several.

#include "pipeline/ordered_rendering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::size_t kPositions = 12;

std::string fileName(std::size_t index) { return std::to_string(index + 1) + ".mp3"; }

// Later positions finish first: each takes less time than the one before it.
RenderedChapter render(const ScratchDir& folder, std::size_t index) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * (kPositions - index)));
    RenderedChapter rendered;
    rendered.file = std::make_unique<platform::AtomicFile>(folder.file(fileName(index)));
    rendered.file->write("chapter " + std::to_string(index + 1));
    rendered.outcome = static_cast<int>(index);
    return rendered;
}

std::set<std::string> expectedNames(std::size_t count) {
    std::set<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.insert(fileName(i));
    return names;
}

class OrderedRendering : public testing::TestWithParam<std::size_t> {
protected:
    ScratchDir folder_;
};

TEST_P(OrderedRendering, CommitsEachFileInOrderWhateverOrderTheyFinishIn) {
    std::vector<std::size_t> done;
    renderInOrder(
        kPositions, GetParam(), nullptr,
        [&](std::size_t index, const platform::CancelToken&) { return render(folder_, index); },
        [&](std::size_t index, const RenderedChapter& rendered) {
            EXPECT_EQ(rendered.outcome, static_cast<int>(index));
            // Exactly the positions up to this one are in place: later ones that finished
            // early still wait under their temporary names.
            std::set<std::string> visible;
            for (const std::string& name : fileNamesIn(folder_.path()))
                if (!name.starts_with(".")) visible.insert(name);
            EXPECT_EQ(visible, expectedNames(index + 1)) << "at position " << index;
            done.push_back(index);
        });
    std::vector<std::size_t> inOrder(kPositions);
    for (std::size_t i = 0; i < kPositions; ++i) inOrder[i] = i;
    EXPECT_EQ(done, inOrder);
    EXPECT_EQ(fileNamesIn(folder_.path()), expectedNames(kPositions));
    EXPECT_EQ(readFile(folder_.file("7.mp3")), "chapter 7");
}

TEST_P(OrderedRendering, FirstFailureInOrderGoesUpUnchangedAndLeavesOnlyTheFilesBeforeIt) {
    constexpr std::size_t kFailing = 5;
    std::mutex mutex;
    std::set<std::size_t> started;
    std::atomic<int> stoppedLater{0};
    std::vector<std::size_t> done;
    EXPECT_TRUE(throwsMessage<IoError>(
        [&] {
            renderInOrder(
                kPositions, GetParam(), nullptr,
                [&](std::size_t index, const platform::CancelToken& stop) {
                    {
                        std::lock_guard lock(mutex);
                        started.insert(index);
                    }
                    if (index == kFailing) throw IoError("cannot write chapter 6");
                    if (index > kFailing) {
                        // A later chapter is told to stop once the failure is known.
                        for (int wait = 0; wait < 400 && !stop.requested(); ++wait)
                            std::this_thread::sleep_for(5ms);
                        if (stop.requested()) {
                            ++stoppedLater;
                            throw platform::Cancelled();
                        }
                    }
                    return render(folder_, index);
                },
                [&](std::size_t index, const RenderedChapter&) { done.push_back(index); });
        },
        "cannot write chapter 6"));
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // Every temporary file is gone, those of later chapters included.
    EXPECT_EQ(fileNamesIn(folder_.path()), expectedNames(kFailing));
    // Every later chapter that had started was told to stop, and none started after.
    const auto later = static_cast<int>(
        std::count_if(started.begin(), started.end(), [](std::size_t i) { return i > kFailing; }));
    EXPECT_EQ(stoppedLater.load(), later);
    EXPECT_LE(*started.rbegin(), kFailing + 2 * GetParam()) << "ran too far ahead";
}

TEST_P(OrderedRendering, CancelStopsSoonAndKeepsWhatWasCommitted) {
    platform::CancelToken cancel;
    std::vector<std::size_t> done;
    EXPECT_THROW(renderInOrder(
                     kPositions, GetParam(), &cancel,
                     [&](std::size_t index, const platform::CancelToken& stop) {
                         if (index < 3) return render(folder_, index);
                         // The rest would take far longer than the test waits.
                         auto file =
                             std::make_unique<platform::AtomicFile>(folder_.file(fileName(index)));
                         for (int wait = 0; wait < 6000 && !stop.requested(); ++wait)
                             std::this_thread::sleep_for(5ms);
                         platform::throwIfCancelled(&stop);
                         return RenderedChapter{std::move(file), 0, 0};
                     },
                     [&](std::size_t index, const RenderedChapter&) {
                         done.push_back(index);
                         if (index == 2) cancel.request(2);
                     }),
                 platform::Cancelled);
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(fileNamesIn(folder_.path()), expectedNames(3));
}

INSTANTIATE_TEST_SUITE_P(Workers, OrderedRendering, testing::Values(1, 4),
                         [](const auto& info) { return "W" + std::to_string(info.param); });

}  // namespace
}  // namespace sorrelin::test
