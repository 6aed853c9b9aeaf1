// PDF import: real PDFs drawn by cairo, read by poppler, written into the edit file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/process_state.h"
#include "tests/support/process_usage.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

// The header block, line by line as the edit file's format describes it.
std::string expectedHeader() {
    // The first line is 46 stars, 27 characters of text and 50 stars, 123 in all; the last is 112
    // stars and the 6 characters of the marker, 118 in all. The block ends with a page marker of
    // its own, so the first page's text starts directly below it.
    return std::string(46, '*') + " DO NOT REMOVE THIS HEADER " + std::string(50, '*') + "\n" +
           "You may use the service and the contents contained in these services for your own "
           "individual non-commercial purpose only.\n" +
           "Any other use, is strictly prohibited without the permission of the work's  "
           "publisher.\n" +
           "Vous pouvez utiliser le service et le contenu de ces services \u00E0 des fins "
           "personnelles et non commerciales uniquement.\n" +
           "Toute autre utilisation est strictement interdite sans l'autorisation de "
           "l'\u00E9diteur.\n" +
           std::string(112, '*') + "<page>\n";
}

// The marker closes a page rather than opening it, so n pages give n + 1 markers with the header's
// own. An empty page leaves two marker lines in a row. Page text goes in as it is, without
// escaping.
std::string expectedEditFile(const std::vector<std::string>& pages) {
    std::string file = expectedHeader();
    for (const std::string& page : pages) file += page + "<page>\n";
    return file;
}

std::size_t codePoints(std::string_view utf8) {
    std::size_t count = 0;
    for (unsigned char byte : utf8)
        if ((byte & 0xC0) != 0x80) ++count;
    return count;
}

// poppler ends each block of lines with an empty line; a page without text gives nothing.
std::string extracted(const std::string& drawn) { return drawn.empty() ? "" : drawn + "\n\n"; }

// Checks the expected header against fixed numbers before using it, because the other tests build
// their expected files from it and a slip there would spread to them.
TEST(ToTextEditor, WithoutPagesTheEditFileIsTheHeaderBlockAlone) {
    const std::string header = expectedHeader();
    // The six lines hold 123 + 121 + 86 + 117 + 83 + 118 = 648 characters, and six line ends make
    // 654. Two accented letters take two bytes instead of one, hence 656 bytes.
    ASSERT_EQ(codePoints(header), 654u);
    ASSERT_EQ(header.size(), 656u);
    const std::vector<std::size_t> lineLengths = {123, 121, 86, 117, 83, 118};
    std::size_t start = 0;
    for (std::size_t length : lineLengths) {
        const std::size_t end = header.find('\n', start);
        EXPECT_EQ(codePoints(std::string_view(header).substr(start, end - start)), length);
        // Steps past the line end. After the sixth line start must equal the file size, which
        // rules out further text; a missing line end would make find return npos, wrap start to 0
        // and fail that check.
        start = end + 1;
    }
    ASSERT_EQ(start, header.size());

    ScratchDir dir;
    toTextEditor({}, dir.file("TextToEdit.txt"));
    EXPECT_EQ(readFile(dir.file("TextToEdit.txt")), header);
}

// Takes drawn pages the whole way: PDF to page strings, page strings to the edit file, and the
// edit file back through openTXT. All cases reuse the same two paths, so from the second case on
// the edit file is also a replacement of an earlier one.
TEST(Import, PagesComeBackInOrderAndReachTheEditFileUnchanged) {
    struct Case {
        const char* what;
        std::vector<std::string> drawn;
    };
    const std::vector<Case> cases = {
        {"plain pages", {"First page", "Second page\nwith two lines", "Third"}},
        {"empty page in the middle", {"Before the gap", "", "After the gap"}},
        {"text beyond Latin-1",
         {"Καλημέρα κόσμε", "the \uFB01rst ligature", "\u22125 degrees", "Latin-1: à é"}},
        {"markers in the PDF's own text", {"<page> inside a page", "a <chapter> here"}},
    };
    ScratchDir dir;
    const std::string pdf = dir.file("book.pdf");
    const std::string editFile = dir.file("TextToEdit.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePdf(pdf, c.drawn);
        std::vector<std::string> expected;
        // An empty page keeps its place as an empty string. Dropping it would shift the number of
        // every page after it.
        for (const std::string& page : c.drawn) expected.push_back(extracted(page));

        // Counted after the PDF has been written, so a difference can come only from openPDF.
        const std::size_t descriptorsBefore = openFileDescriptors();
        const std::vector<std::string> pages = openPDF(pdf);
        EXPECT_EQ(openFileDescriptors(), descriptorsBefore) << "the PDF was left open";
        EXPECT_EQ(pages, expected);

        toTextEditor(pages, editFile);
        EXPECT_EQ(readFile(editFile), expectedEditFile(expected));
        // openTXT hands back the file as one string in a one-element vector. It does not split at
        // the page markers, so a marker drawn in the PDF's own text makes no difference here.
        EXPECT_EQ(openTXT(editFile), std::vector<std::string>{expectedEditFile(expected)});
    }
}

// Uses enough pages to show one lost, doubled or swapped: every page carries its own number, so a
// wrong position shows up as wrong text.
TEST(Import, EveryPageOfALongDocumentIsThere) {
    constexpr int kPages = 2000;
    std::vector<std::string> drawn;
    for (int page = 1; page <= kPages; ++page) drawn.push_back("Page " + std::to_string(page));
    ScratchDir dir;
    writePdf(dir.file("long.pdf"), drawn);

    const std::vector<std::string> pages = openPDF(dir.file("long.pdf"));
    // The sizes must agree before the loop, which indexes drawn by the positions of pages. The
    // loop asserts too, so it stops at the first wrong page instead of reporting up to 2000 of
    // them.
    ASSERT_EQ(pages.size(), drawn.size());
    for (std::size_t i = 0; i < pages.size(); ++i) ASSERT_EQ(pages[i], extracted(drawn[i])) << i;

    toTextEditor(pages, dir.file("TextToEdit.txt"));
    EXPECT_EQ(readFile(dir.file("TextToEdit.txt")), expectedEditFile(pages));
}

TEST(Import, AnyNumberOfWorkersReadsTheSamePagesInTheSameOrder) {
    // Pages of unequal cost, so workers finish them out of order.
    std::vector<std::string> drawn;
    // Multiples of 7 stay blank, which wins over the other rules: page 35 is empty although 5
    // divides it. Page 55 gets both additions, 30 extra lines and then a Greek one, while page 1
    // is a single short line.
    for (int page = 1; page <= 150; ++page) {
        std::string text = page % 7 == 0 ? "" : "Page " + std::to_string(page);
        if (page % 5 == 0 && !text.empty())
            for (int line = 0; line < 30; ++line) text += "\nline " + std::to_string(line);
        if (page % 11 == 0 && !text.empty()) text += "\nΚαλημέρα";
        drawn.push_back(text);
    }
    ScratchDir dir;
    writePdf(dir.file("book.pdf"), drawn);
    std::vector<std::string> expected;
    for (const std::string& page : drawn) expected.push_back(extracted(page));

    // One worker gives the plain sequential case; 1000 is far more than the 150 pages, so some
    // workers can have no page to read. The result must not depend on the count.
    for (const unsigned workers : {1u, 2u, 3u, 8u, 64u, 1000u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const std::size_t descriptorsBefore = openFileDescriptors();
        EXPECT_EQ(openPDF(dir.file("book.pdf"), workers), expected);
        EXPECT_EQ(openFileDescriptors(), descriptorsBefore) << "a worker left the PDF open";
    }
}

// With several workers, one may reach page 60 before another reports page 59. The error must still
// name the lowest unreadable page, so that the same file gives the same message for any number of
// workers.
TEST(OpenPdf, ADamagedPageIsTheFirstUnreadableOneWhateverTheWorkers) {
    std::vector<std::string> drawn;
    for (int page = 1; page <= 60; ++page) drawn.push_back("Page " + std::to_string(page));
    ScratchDir dir;
    writePdf(dir.file("whole.pdf"), drawn);
    // Two broken entries: the document still counts 60 pages, but only 58 can be read.
    breakPageTreeEntries(dir.file("whole.pdf"), dir.file("broken.pdf"), {10, 20});

    for (const unsigned workers : {1u, 2u, 4u, 16u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const std::size_t descriptorsBefore = openFileDescriptors();
        // The page named is 59, not 10 or 20, the entries that were broken: the 58 readable pages
        // take the numbers 1 to 58, and the first number left without a page is 59.
        EXPECT_TRUE(throwsMessage<InvalidInput>([&] { openPDF(dir.file("broken.pdf"), workers); },
                                                "Cannot read page 59 of \"" +
                                                    dir.file("broken.pdf") +
                                                    "\": the page is damaged or missing."));
        EXPECT_EQ(openFileDescriptors(), descriptorsBefore);
    }
}

TEST(OpenPdf, OnlyAnOwnerPasswordStillImports) {
    ScratchDir dir;
    writePdf(dir.file("plain.pdf"), {"Restricted but readable", "second"});
    // The empty string is the user password, the one needed to open the document. With it empty, a
    // reader can open the file without asking, and the owner password restricts only what may be
    // done with it.
    encryptPdf(dir.file("plain.pdf"), dir.file("restricted.pdf"), "", "owner secret");
    EXPECT_EQ(
        openPDF(dir.file("restricted.pdf")),
        (std::vector<std::string>{extracted("Restricted but readable"), extracted("second")}));
}

TEST(OpenPdf, ABrokenInputNamesTheFileAndWhatIsWrong) {
    ScratchDir dir;
    writePdf(dir.file("good.pdf"), {"A page that will be cut in half", "and another"});
    const std::string good = readFile(dir.file("good.pdf"));
    // A PDF keeps its cross-reference data and trailer at the end, so the first half still begins
    // like a PDF but lacks what a reader needs to find the pages. That separates this case from a
    // file that is no PDF at all.
    writeFile(dir.file("half.pdf"), good.substr(0, good.size() / 2));
    writeFile(dir.file("notes.txt"), "Just some notes, no PDF at all.\n");
    writeFile(dir.file("empty.pdf"), "");
    encryptPdf(dir.file("good.pdf"), dir.file("locked.pdf"), "user secret", "owner secret");

    // The exception type is a template argument of the check and cannot be stored in a table, so
    // each case carries this tag and the loop turns it into the type.
    enum class Kind { kIoError, kInvalidInput };
    struct Case {
        std::string path;
        Kind kind;
        std::vector<std::string> words;
    };
    const auto named = [&](const std::string& name) { return "\"" + dir.file(name) + "\""; };
    // Failures of the file system are IoError and carry the system's reason; content that cannot
    // be used is InvalidInput. The empty path has no name to quote, so its message is checked for
    // other words.
    const std::vector<Case> cases = {
        {dir.file("missing.pdf"), Kind::kIoError, {named("missing.pdf"), std::strerror(ENOENT)}},
        {"", Kind::kIoError, {"no file name"}},
        {dir.path().string(),
         Kind::kIoError,
         {"\"" + dir.path().string() + "\"", std::strerror(EISDIR)}},
        {dir.file("notes.txt"), Kind::kInvalidInput, {named("notes.txt"), "is not a PDF"}},
        {dir.file("empty.pdf"), Kind::kInvalidInput, {named("empty.pdf"), "is not a PDF", "empty"}},
        {dir.file("half.pdf"), Kind::kInvalidInput, {named("half.pdf"), "damaged or truncated"}},
        {dir.file("locked.pdf"),
         Kind::kInvalidInput,
         {named("locked.pdf"), "locked by a password"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::size_t descriptorsBefore = openFileDescriptors();
        // Wrapped in a lambda so that the call runs inside the check, which has to catch what it
        // throws.
        const auto open = [&] { openPDF(c.path); };
        if (c.kind == Kind::kInvalidInput)
            EXPECT_TRUE(throwsNaming<InvalidInput>(open, c.words));
        else
            EXPECT_TRUE(throwsNaming<IoError>(open, c.words));
        // The error paths must close the file as well, including those where the file was opened
        // and then turned out to be unusable.
        EXPECT_EQ(openFileDescriptors(), descriptorsBefore);
    }
}

TEST(ToTextEditor, AFailedWriteKeepsTheUsersEditFileByteForByte) {
    ScratchDir dir;
    const std::string editFile = dir.file("TextToEdit.txt");
    // The CR LF and the text after the last marker are things an import would not write itself, so
    // a file that was rebuilt rather than left alone would differ.
    const std::string edited = expectedEditFile({"my corrected page\r\n"}) + "notes typed after\n";
    writeFile(editFile, edited);
    // 200 pages of 1000 bytes with their markers and the header come to 202,056 bytes, well past
    // the limit of 65,536. The edited file has just 700 bytes, so setting a copy of it aside fits
    // and the failure falls on the new content.
    const std::vector<std::string> pages(200, std::string(1000, 'w'));
    EXPECT_TRUE(throwsNaming<IoError>(
        [&] {
            // Lives only inside the lambda, so the limit object is gone before the checks below
            // read the files.
            const FileSizeLimit fullDisk(64 * 1024);
            toTextEditor(pages, editFile);
        },
        {"\"" + editFile + "\"", std::strerror(EFBIG)}));
    EXPECT_EQ(readFile(editFile), edited);
    // The copy kept aside before the failed write is a copy of the same, unchanged file.
    EXPECT_EQ(fileNamesIn(dir.path()),
              (std::set<std::string>{"TextToEdit.txt", "TextToEdit.txt~"}));
    EXPECT_EQ(readFile(editFile + "~"), edited);
}

TEST(ToTextEditor, ASecondImportReplacesTheWholeFileInTheWorkingDirectory) {
    ScratchDir dir;
    // Declared after dir and therefore destroyed before it. The imports below pass a bare file
    // name without a folder, and the checks use the full path to prove where it ended up.
    const WorkingDirectory inside(dir.path());
    toTextEditor({"a long first import\n", "with pages", "and more pages"}, "TextToEdit.txt");
    // Shorter than the first import, so any remains of the longer text would show at the end of
    // the file.
    toTextEditor({"short"}, "TextToEdit.txt");
    EXPECT_EQ(readFile(dir.file("TextToEdit.txt")), expectedEditFile({"short"}));
    // The first import's file, which differs, is kept aside beside it.
    EXPECT_EQ(fileNamesIn(dir.path()),
              (std::set<std::string>{"TextToEdit.txt", "TextToEdit.txt~"}));
    EXPECT_EQ(readFile(dir.file("TextToEdit.txt~")),
              expectedEditFile({"a long first import\n", "with pages", "and more pages"}));
}

}  // namespace
}  // namespace sorrelin::test
