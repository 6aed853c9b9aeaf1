// A thousand short chapters spoken by the offline voice, one after another into one folder:
// every file arrives and plays, nothing else is left there, and the engine holds no more file
// descriptors or memory after the thousandth chapter than after the hundredth.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "platform/speech/offline/offline_speech.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/process_usage.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChapters = 1000;
// Where the engine has settled: its voice loaded, its buffers at their working size.
constexpr std::size_t kSettledAfter = 100;

struct Usage {
    std::size_t descriptors = 0;
    std::size_t heap = 0;
    std::size_t resident = 0;
};

Usage usageNow() { return {openFileDescriptors(), heapInUse(), residentBytes()}; }

TEST(ManyChapters, EveryChapterBecomesAPlayableFileAndTheEngineDoesNotGrow) {
    ScratchDir dir;
    const std::string editFile = dir.file("TextToEdit.txt");
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);

    std::vector<std::string> pages;
    for (std::size_t n = 1; n <= kChapters; ++n)
        pages.push_back("Chapter " + std::to_string(n) + " is short.");
    toTextEditor(pages, editFile);
    const std::vector<std::string> chapters = fromTextEditor(editFile, 1);
    ASSERT_EQ(chapters, pages);

    const auto client = platform::makeOfflineSpeechClient();
    const Usage before = usageNow();
    const bool peakReset = resetPeakResident();
    Usage settled;
    std::size_t mostDescriptors = 0;
    std::size_t calls = 0;
    const auto started = std::chrono::steady_clock::now();
    audioConvert(chapters, out.string(), "en", *client, [&](std::size_t done, std::size_t total) {
        ++calls;
        EXPECT_EQ(total, kChapters);
        mostDescriptors = std::max(mostDescriptors, openFileDescriptors());
        if (done == kSettledAfter) settled = usageNow();
    });
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    const Usage after = usageNow();
    const std::size_t peak = peakResidentBytes();

    reportFigure("seconds", std::to_string(seconds.count()));
    reportFigure("file_descriptors_before_most_after", std::to_string(before.descriptors) + " / " +
                                                           std::to_string(mostDescriptors) + " / " +
                                                           std::to_string(after.descriptors));
    reportFigure("heap_growth_100_to_1000",
                 std::to_string(static_cast<long long>(after.heap - settled.heap)) + " B");
    reportFigure("resident_before", mebibytes(double(before.resident)));
    reportFigure("resident_growth_100_to_1000",
                 mebibytes(double(after.resident) - double(settled.resident)));
    reportFigure("peak_resident", mebibytes(double(peak)));
    reportFigure("peak_resident_growth",
                 mebibytes(double(growth(peakReset ? before.resident : 0, peak))));

    EXPECT_EQ(calls, kChapters);
    EXPECT_EQ(mostDescriptors, before.descriptors) << "a chapter held a file open past its end";
    EXPECT_EQ(after.descriptors, before.descriptors);
    // Anything the engine kept of a chapter (its audio: 7 KB and more; its request and text)
    // would add up to more than this over 900 chapters.
    EXPECT_LE(growth(settled.heap, after.heap), (kChapters - kSettledAfter) * 64);
    // The same for resident memory, whose growth here is mostly freed blocks the allocator (or
    // AddressSanitizer's quarantine) has not handed back.
    EXPECT_LE(growth(settled.resident, after.resident),
              (std::size_t{16} << 20) + sanitizerResidentAllowance());

    // Exactly the numbered files, no temporary file left beside them.
    std::set<std::string> expected;
    for (std::size_t n = 1; n <= kChapters; ++n) expected.insert(std::to_string(n) + ".mp3");
    EXPECT_EQ(fileNamesIn(out), expected);
    // Decoding is slow under the sanitizers: every file is checked for content, a sample of
    // them, spread over the run, is decoded whole.
    for (std::size_t n = 1; n <= kChapters; ++n) {
        SCOPED_TRACE(std::to_string(n) + ".mp3");
        const fs::path file = out / (std::to_string(n) + ".mp3");
        ASSERT_TRUE(fs::exists(file));
        EXPECT_GT(fs::file_size(file), 0u);
        if (n == 1 || n % 50 == 0) {
            EXPECT_GT(decodeMp3File(file.string()).seconds(), 0.5);
        }
    }
}

}  // namespace
}  // namespace sorrelin::test
