// A 5,000-page PDF through the whole import, in process and through sorrelin-cli: every page
// arrives, in order, and the import gives back every file descriptor and the memory it took,
// however many workers read the pages.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/edit_file_header.h"
#include "pipeline/pipeline.h"
#include "platform/usable_cores.h"
#include "tests/support/cli_world.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/process_usage.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

constexpr int kPages = 5000;

// Three lines that name the page twice, so a page that is lost, repeated or moved shows as a
// mismatch at its own number; the middle line varies so that pages differ in length too.
std::vector<std::string> drawnPages() {
    static const char* const kSentences[] = {
        "The ferry left the harbour before dawn.",
        "Rain fell on the long road north, and nobody spoke.",
        "She counted the lamps along the quay.",
        "A letter arrived, unsigned, with a map folded inside it.",
        "The clock in the square had stopped at noon.",
    };
    std::vector<std::string> pages;
    pages.reserve(kPages);
    for (int page = 1; page <= kPages; ++page) {
        const std::string number = std::to_string(page);
        pages.push_back("Page " + number + "\n" + kSentences[page % 5] +
                        "\nThis is the end of page " + number + ".");
    }
    return pages;
}

// poppler ends each block of lines with an empty line.
std::string extracted(const std::string& drawn) { return drawn + "\n\n"; }

std::string expectedEditFile(const std::vector<std::string>& drawn) {
    std::string file(editFileHeader());
    for (const std::string& page : drawn) file += extracted(page) + std::string(kPageMarker) + "\n";
    return file;
}

std::size_t occurrences(std::string_view text, std::string_view word) {
    std::size_t count = 0;
    for (auto at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class LongImport : public testing::Test {
protected:
    void SetUp() override {
        writePdf(pdf_, drawn_);
        pdfBytes_ = std::filesystem::file_size(pdf_);
        reportFigure("pdf_size", mebibytes(double(pdfBytes_)));
    }

    // The most live heap an import with `workers` may take. Each worker parses the document
    // for itself, and poppler's parse of these pages takes about four times the file's size:
    // twice that per worker, and the page texts and the edit file's content a few times over.
    std::size_t heapBound(unsigned workers) const {
        return workers * 8 * pdfBytes_ + 4 * expectedEditFile_.size();
    }
    // Resident memory also holds what the allocator keeps for reuse, and the threads' stacks.
    std::size_t residentBound(unsigned workers) const {
        return 2 * heapBound(workers) + (std::size_t{64} << 20) + sanitizerResidentAllowance();
    }

    // Every page in order, and the edit file made of exactly them.
    void expectWholeBook(const std::string& editFile) {
        const std::string content = readFile(editFile);
        // One marker closes the header block, then one follows each page.
        EXPECT_EQ(occurrences(content, kPageMarker), std::size_t(kPages) + 1);
        EXPECT_TRUE(content == expectedEditFile_) << "the edit file differs";
        const std::vector<std::string> chapters = fromTextEditor(editFile, 1);
        ASSERT_EQ(chapters.size(), drawn_.size());
        for (std::size_t i = 0; i < chapters.size(); ++i)
            ASSERT_EQ(chapters[i], drawn_[i]) << "chapter " << i + 1;
    }

    const std::vector<std::string> drawn_ = drawnPages();
    const std::string expectedEditFile_ = expectedEditFile(drawn_);
    CliWorld world_;
    const std::string pdf_ = world_.inWork("book.pdf");
    std::size_t pdfBytes_ = 0;
};

TEST_F(LongImport, InProcessEveryPageArrivesInOrderAndNothingIsKept) {
    const std::string editFile = world_.inWork("TextToEdit.txt");
    // A first small import loads what poppler keeps for the life of the process (its global
    // settings, font tables), so that what follows measures only the long document.
    writePdf(world_.inWork("small.pdf"), {"warm up"});
    toTextEditor(openPDF(world_.inWork("small.pdf")), world_.inWork("small.txt"));

    // One worker, two (what a small machine gets), and as many as this machine has cores.
    std::vector<unsigned> workerCounts = {1, 2, platform::usableCores()};
    std::sort(workerCounts.begin(), workerCounts.end());
    workerCounts.erase(std::unique(workerCounts.begin(), workerCounts.end()), workerCounts.end());
    for (const unsigned workers : workerCounts) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const std::string figure = "workers_" + std::to_string(workers) + "_";
        const std::size_t descriptorsBefore = openFileDescriptors();
        const std::size_t heapBefore = heapInUse();
        const std::size_t residentBefore = residentBytes();
        const bool peakReset = resetPeakResident();
        const auto started = std::chrono::steady_clock::now();
        std::size_t peakHeap = 0;
        {
            HeapPeakWatch heapPeak;
            const std::vector<std::string> pages = openPDF(pdf_, workers);
            EXPECT_EQ(openFileDescriptors(), descriptorsBefore) << "a worker left the PDF open";
            ASSERT_EQ(pages.size(), drawn_.size());
            for (std::size_t i = 0; i < pages.size(); ++i)
                ASSERT_EQ(pages[i], extracted(drawn_[i])) << "page " << i + 1;
            toTextEditor(pages, editFile);
            peakHeap = heapPeak.peak();
        }
        const double seconds = since(started);
        const std::size_t peakResident = peakResidentBytes();
        const std::size_t residentAfter = residentBytes();
        const std::size_t heapAfter = heapInUse();
        const std::size_t descriptorsAfter = openFileDescriptors();
        // Growth is measured from the start of the process where the peak cannot be reset.
        const std::size_t peakResidentGrowth = growth(peakReset ? residentBefore : 0, peakResident);
        const std::size_t peakHeapGrowth = growth(heapBefore, peakHeap);

        reportFigure(figure + "seconds", std::to_string(seconds));
        reportFigure(figure + "file_descriptors_before_after",
                     std::to_string(descriptorsBefore) + " / " + std::to_string(descriptorsAfter));
        reportFigure(figure + "peak_heap_growth", mebibytes(double(peakHeapGrowth)));
        reportFigure(figure + "heap_growth_after",
                     std::to_string(static_cast<long long>(heapAfter - heapBefore)) + " B");
        reportFigure(figure + "resident_before", mebibytes(double(residentBefore)));
        reportFigure(figure + "peak_resident", mebibytes(double(peakResident)));
        reportFigure(figure + "peak_resident_growth", mebibytes(double(peakResidentGrowth)));
        reportFigure(figure + "resident_growth_after",
                     mebibytes(double(residentAfter) - double(residentBefore)));

        EXPECT_EQ(descriptorsAfter, descriptorsBefore);
        EXPECT_LE(peakHeapGrowth, heapBound(workers));
        EXPECT_LE(peakResidentGrowth, residentBound(workers));
        // The documents are closed and the pages gone. The first threads to read leave some
        // KiB of the allocator's and libraries' bookkeeping behind (up to 18 KiB for the first,
        // 2 KiB for each further one, measured), once; a page text or a parsed document kept
        // would be megabytes.
        EXPECT_LE(heapAfter,
                  heapBefore + (std::size_t{32} << 10) + workers * (std::size_t{8} << 10));
        expectWholeBook(editFile);
    }
    reportFigure("edit_file_size", mebibytes(double(std::filesystem::file_size(editFile))));
}

TEST_F(LongImport, ThroughTheCommandLineEveryPageArrivesInOrder) {
    // sorrelin-cli starts from a copy of this process's memory image: drawing the PDF left that
    // large, and its peak would count as the child's.
    releaseFreeMemory();
    const bool peakReset = resetPeakResident();
    reportFigure("resident_at_start", mebibytes(double(residentBytes())));

    const auto started = std::chrono::steady_clock::now();
    const ProcessResult result = world_.run({"import", "book.pdf"});
    const double seconds = since(started);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "book.pdf selected.\nFinished importing.\n");
    EXPECT_EQ(result.err, "");
    // sorrelin-cli is the only child this test process has waited for.
    rusage child{};
    ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &child), 0);
    const std::size_t childPeak = std::size_t(child.ru_maxrss) * 1024;
    reportFigure("cli_seconds", std::to_string(seconds));
    reportFigure(peakReset ? "cli_peak_resident" : "cli_peak_resident_at_most",
                 mebibytes(double(childPeak)));
    // It reads with as many workers as it may use cores; a program's own start takes the rest.
    if (peakReset) {
        EXPECT_LE(childPeak, residentBound(platform::usableCores()) + (std::size_t{128} << 20));
    }
    expectWholeBook(world_.inWork("TextToEdit.txt"));
}

}  // namespace
}  // namespace sorrelin::test
