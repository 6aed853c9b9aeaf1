// Cleaning the imported pages of a real book drawn by cairo and read back by poppler: running
// heads that alternate and change with the chapter, arabic and roman page numbers, and the
// lines that look like them but must stay.

#include "pipeline/page_cleaning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

struct DrawnPage {
    std::string head;  // the first line, or none
    std::vector<std::string> body;
    std::string foot;  // the last line, or none
};

std::string join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

constexpr const char* kRepeated = "The river runs to the sea, and the sea is never full.";

// Body lines that differ from page to page in more than their digits, as real text does.
const char* const kWords[] = {"amber",   "birch",  "cedar",  "dune",   "ember",
                              "fjord",   "garnet", "heron",  "iris",   "juniper",
                              "kestrel", "larch",  "meadow", "nettle", "oriole"};

std::vector<std::string> bodyOf(int page) {
    const std::string word = kWords[page % 15], other = kWords[(page * 7 + 3) % 15];
    return {"Of " + word + " and " + other + " this page tells at length.",
            "Then " + other + " follows, with " + word + " once more."};
}

// Three front pages numbered i to iii at the foot, then two chapters of six pages numbered 1
// to 12, with the book's title above even pages and the chapter's above odd ones. A real
// sentence ends three pages far apart, and a table's lone "37" stands above one page number.
std::vector<DrawnPage> book() {
    std::vector<DrawnPage> pages;
    const char* roman[] = {"i", "ii", "iii"};
    for (int i = 0; i < 3; ++i) pages.push_back({"", bodyOf(i), roman[i]});
    for (int n = 1; n <= 12; ++n) {
        const bool even = n % 2 == 0;
        const std::string chapter =
            n <= 6 ? "Chapter 1: Beginnings of Things" : "Chapter 2: Endings of Things";
        DrawnPage page{even ? "A Book of Small Tests" : chapter, bodyOf(n + 2), std::to_string(n)};
        if (n == 2 || n == 6 || n == 10) page.body.push_back(kRepeated);
        if (n == 8) page.body.push_back("37");
        pages.push_back(page);
    }
    return pages;
}

std::vector<std::string> drawn(const std::vector<DrawnPage>& pages) {
    std::vector<std::string> texts;
    for (const DrawnPage& page : pages) {
        std::vector<std::string> lines;
        if (!page.head.empty()) lines.push_back(page.head);
        lines.insert(lines.end(), page.body.begin(), page.body.end());
        if (!page.foot.empty()) lines.push_back(page.foot);
        texts.push_back(join(lines));
    }
    return texts;
}

// poppler ends a page's block of lines with an empty line.
std::string asExtracted(const std::vector<std::string>& lines) { return join(lines) + "\n\n"; }

class PageCleaning : public ::testing::Test {
protected:
    void SetUp() override {
        writePdf(scratch.file("book.pdf"), drawn(pages));
        extracted = openPDF(scratch.file("book.pdf"), 1);
        ASSERT_EQ(extracted.size(), pages.size());
        std::vector<std::string> lines = {"Chapter 1: Beginnings of Things"};
        for (const std::string& line : bodyOf(3)) lines.push_back(line);
        lines.push_back("1");
        ASSERT_EQ(extracted[3], asExtracted(lines));
    }
    ScratchDir scratch;
    const std::vector<DrawnPage> pages = book();
    std::vector<std::string> extracted;
};

TEST_F(PageCleaning, AllStepsLeaveTheBodyOfEveryPageAndNothingElse) {
    std::vector<std::string> cleaned = extracted;
    const CleaningReport report = cleanPages(cleaned, CleaningSteps::all());
    EXPECT_EQ(report.runningHeads, 12u);
    EXPECT_EQ(report.pageNumbers, 15u);  // i to iii and 1 to 12
    EXPECT_EQ(report.joinedWords, 0u);
    ASSERT_EQ(cleaned.size(), pages.size());  // every page stays, even one left empty
    for (std::size_t i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        // The repeated sentence and the table's "37" are body text and stay.
        EXPECT_EQ(cleaned[i], asExtracted(pages[i].body));
    }
    EXPECT_EQ(describeCleaning(report, CleaningSteps::all()),
              "Removed 12 running heads, 15 page numbers; joined 0 words broken at line ends.");
}

TEST_F(PageCleaning, EachStepAlsoWorksAlone) {
    std::vector<std::string> headsOnly = extracted;
    const CleaningSteps heads{true, false, false};
    const CleaningReport headsReport = cleanPages(headsOnly, heads);
    EXPECT_EQ(headsReport.runningHeads, 12u);
    EXPECT_EQ(headsReport.pageNumbers, 0u);
    std::vector<std::string> withNumber = bodyOf(3);
    withNumber.push_back("1");
    EXPECT_EQ(headsOnly[3], asExtracted(withNumber));
    EXPECT_EQ(headsOnly[0], extracted[0]);
    EXPECT_EQ(describeCleaning(headsReport, heads), "Removed 12 running heads.");

    std::vector<std::string> numbersOnly = extracted;
    const CleaningSteps numbers{false, true, false};
    const CleaningReport numbersReport = cleanPages(numbersOnly, numbers);
    EXPECT_EQ(numbersReport.pageNumbers, 15u);
    std::vector<std::string> withHead = {"Chapter 1: Beginnings of Things"};
    for (const std::string& line : bodyOf(3)) withHead.push_back(line);
    EXPECT_EQ(numbersOnly[3], asExtracted(withHead));
    EXPECT_EQ(numbersOnly[0], asExtracted(bodyOf(0)));
    EXPECT_EQ(describeCleaning(numbersReport, numbers), "Removed 15 page numbers.");

    std::vector<std::string> untouched = extracted;
    cleanPages(untouched, CleaningSteps{});
    EXPECT_EQ(untouched, extracted);
}

TEST_F(PageCleaning, NumbersOutOfSequenceStay) {
    // The same pages with their numbers shuffled: nothing runs in sequence any more.
    std::vector<DrawnPage> shuffled = pages;
    const char* feet[] = {"7",  "xii", "3",  "40", "2",  "9", "31", "5",
                          "18", "1",   "25", "14", "33", "8", "21"};
    for (std::size_t i = 0; i < shuffled.size(); ++i) shuffled[i].foot = feet[i];
    writePdf(scratch.file("shuffled.pdf"), drawn(shuffled));
    std::vector<std::string> texts = openPDF(scratch.file("shuffled.pdf"), 1);
    const std::vector<std::string> before = texts;
    const CleaningReport report = cleanPages(texts, CleaningSteps{false, true, false});
    EXPECT_EQ(report.pageNumbers, 0u);
    EXPECT_EQ(texts, before);
}

}  // namespace
}  // namespace sorrelin::test
