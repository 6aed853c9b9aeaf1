// Grouping the edit file's pages into chapters, from files written as the import writes them
// and as a user's editor might leave them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pipeline/edit_file_header.h"
#include "pipeline/pipeline.h"
#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin {
namespace {

using test::ScratchDir;
using test::writeFile;

// The header block exactly as the import writes it.
std::string headerBlock() { return std::string(editFileHeader()); }

// An edit file as the import writes it: header, then each page followed by "<page>" and a
// newline; `after` stands for whatever the user typed after the last marker.
std::string editFile(const std::vector<std::string>& pages, const std::string& after = "") {
    // The newline after each marker is what later separates the pages: "one" and "two" grouped
    // into one chapter read as two lines, and without that newline they would run together as
    // "onetwo".
    std::string text = headerBlock();
    for (const std::string& page : pages) text += page + "<page>\n";
    return text + after;
}

// Each page's text tells its number, counted from 1, so an expected chapter shows at once which
// pages went into it.
std::vector<std::string> numberedPages(int count) {
    std::vector<std::string> pages;
    for (int i = 1; i <= count; ++i) pages.push_back("page " + std::to_string(i));
    return pages;
}

// Meant for text with bare newlines; one that already has a carriage return before its newline
// would get a second.
std::string withCrLf(const std::string& text) {
    std::string converted;
    for (const char c : text) converted += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return converted;
}

// Every one of the 29 trimmed characters, in UTF-8.
const std::string kAllTrimmed =
    "\t\n\v\f\r\x1C\x1D\x1E\x1F \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006"
    "\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000";

// One edit file, a group size and the chapters expected in order. Empty strings in the list count:
// they stand for chapters that keep their place without any text.
struct GroupingCase {
    const char* name;
    std::string fileText;
    int pagesPerChapter;
    std::vector<std::string> chapters;
};

// The expected values follow a few rules. Text up to the first page marker is header and is
// dropped, as is text after the last one. A page marker counts wherever it stands, even when typed
// inside a page or the header. White space goes only at the two ends of a chapter, never between
// its pages, and a marker with other capitals or an inner space is plain text.
std::vector<GroupingCase> groupingCases() {
    const std::string p1to4 = "page 1\npage 2\npage 3\npage 4";
    const std::string p5to8 = "page 5\npage 6\npage 7\npage 8";
    // A chapter marker adds a boundary without restarting the page count. With four pages per
    // chapter and a marker inside page 2, the regular boundary still falls after page 4, giving
    // three chapters from five pages. Right at the end of page 4 the marker and the regular
    // boundary enclose an empty chapter. A typed page marker does shift the count: five pages with
    // one split in two count as six, so the first chapter ends after page 3.
    return {
        {"NoMarkerAtAll", "some text\nwith no marker in it\n", 4, {}},
        {"EmptyFile", "", 4, {}},
        {"HeaderAlone", headerBlock(), 4, {}},
        {"FewerPagesThanAChapter", editFile(numberedPages(3)), 4, {"page 1\npage 2\npage 3"}},
        {"WholeMultipleGivesNoEmptyLastChapter", editFile(numberedPages(8)), 4, {p1to4, p5to8}},
        {"LastShorterChapter", editFile(numberedPages(9)), 4, {p1to4, p5to8, "page 9"}},
        {"OnePagePerChapterKeepsEmptyPagesInPlace",
         editFile({"first", "", "third"}),
         1,
         {"first", "", "third"}},
        {"EmptyLastGroupIsAnEmptyChapter",
         editFile({"page 1", "page 2", "page 3", "page 4", "", "  \n"}),
         4,
         {p1to4, ""}},
        {"PageEndingInLineBreakLeavesEmptyLine", editFile({"one\n", "two"}), 4, {"one\n\ntwo"}},
        {"TypedPageMarkerSplitsAPage",
         editFile({"page 1", "two-a<page>two-b", "page 3", "page 4", "page 5"}),
         4,
         {"page 1\ntwo-atwo-b\npage 3", "page 4\npage 5"}},
        {"TypedChapterMarkerAddsOneBoundary",
         editFile({"page 1", "two-a <chapter> two-b", "page 3", "page 4", "page 5"}),
         4,
         {"page 1\ntwo-a", "two-b\npage 3\npage 4", "page 5"}},
        {"ChapterMarkerNextToRegularBoundaryEnclosesEmptyChapter",
         editFile({"page 1", "page 2", "page 3", "page 4<chapter>", "page 5", "page 6", "page 7",
                   "page 8"}),
         4,
         {p1to4, "", p5to8}},
        {"ChapterMarkerEndingIncompleteLastGroupAddsNothing",
         editFile({"page 1", "page 2", "page 3", "page 4", "page 5<chapter>"}),
         4,
         {p1to4, "page 5"}},
        {"ChapterMarkerEndingCompleteLastGroupAddsEmptyChapter",
         editFile({"page 1", "page 2", "page 3", "page 4<chapter>"}),
         4,
         {p1to4, ""}},
        {"TextAfterLastPageMarkerIgnored",
         editFile(numberedPages(3), "typed after the end <chapter> still\nignored"),
         4,
         {"page 1\npage 2\npage 3"}},
        {"ChapterMarkerInHeaderIgnored",
         "header <chapter> text<page>\none<page>\ntwo<page>\n",
         4,
         {"one\ntwo"}},
        {"PageMarkerInHeaderMakesAPage",
         "header<page>rest of header<page>\none<page>\n",
         4,
         {"rest of header\none"}},
        {"DeletedNewlineAfterMarkerJoinsPages",
         headerBlock() + "one<page>two<page>\n",
         4,
         {"onetwo"}},
        {"CrLfLineEndsFolded",
         withCrLf(editFile({"line one\nline two", "page 2"})),
         4,
         {"line one\nline two\npage 2"}},
        {"LoneCrFolded", headerBlock() + "\rone\rtwo<page>\r", 4, {"one\ntwo"}},
        {"AllTwentyNineTrimmedOnBothEnds",
         editFile({kAllTrimmed + "word" + kAllTrimmed}),
         4,
         {"word"}},
        {"NoBreakAndIdeographicSpacesTrimmed",
         editFile({"\u00A0\u3000 alpha \u3000\u00A0"}),
         4,
         {"alpha"}},
        {"ZeroWidthAndOtherFormatCharactersKept",
         editFile({"\u200B beta \u200B", "\uFEFFgamma\u180E"}),
         1,
         {"\u200B beta \u200B", "\uFEFFgamma\u180E"}},
        {"InnerWhiteSpaceKept", editFile({" a \n\n\t b "}), 4, {"a \n\n\t b"}},
        {"VariantMarkersAreText",
         editFile({"A<Page>B< page>C<page >D", "E<Chapter>F<chapter >G< chapter>H"}),
         1,
         {"A<Page>B< page>C<page >D", "E<Chapter>F<chapter >G< chapter>H"}},
    };
}

// A new scratch folder for each case, so no edit file is left over from another.
class FromTextEditorTest : public testing::TestWithParam<GroupingCase> {
protected:
    ScratchDir scratch_;
};

TEST_P(FromTextEditorTest, GroupsPagesIntoChapters) {
    const GroupingCase& c = GetParam();
    const std::string editFilePath = scratch_.file("TextToEdit.txt");
    writeFile(editFilePath, c.fileText);
    EXPECT_EQ(fromTextEditor(editFilePath, c.pagesPerChapter), c.chapters);
}

// The suffix comes from the case's name, so names in the table must be unique and made of letters
// and digits only.
INSTANTIATE_TEST_SUITE_P(EditFiles, FromTextEditorTest, testing::ValuesIn(groupingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The path stays the same while content and group size change. A result remembered by path would
// return "before" again.
TEST(FromTextEditor, ReadsTheFileAnewOnEveryCall) {
    ScratchDir scratch;
    const std::string path = scratch.file("TextToEdit.txt");
    writeFile(path, editFile({"before"}));
    EXPECT_EQ(fromTextEditor(path, 4), std::vector<std::string>{"before"});
    writeFile(path, editFile({"after", "edits"}));
    EXPECT_EQ(fromTextEditor(path, 1), (std::vector<std::string>{"after", "edits"}));
}

// The file itself is valid and has three pages, so only the group size can be the reason for the
// refusal. The message must state the minimum and repeat the value given.
TEST(FromTextEditor, RefusesFewerThanOnePagePerChapter) {
    ScratchDir scratch;
    const std::string path = scratch.file("TextToEdit.txt");
    writeFile(path, editFile(numberedPages(3)));
    for (const int pagesPerChapter : {0, -1}) {
        EXPECT_TRUE(
            test::throwsNaming<InvalidInput>([&] { fromTextEditor(path, pagesPerChapter); },
                                             {"at least 1", std::to_string(pagesPerChapter)}))
            << pagesPerChapter << " pages per chapter";
    }
}

// Two failures with different types: a file that is not there is an IoError, while one that can be
// read but is not valid UTF-8 is InvalidInput.
TEST(FromTextEditor, FailsWhenTheEditFileCannotBeRead) {
    ScratchDir scratch;
    const std::string missing = scratch.file("TextToEdit.txt");
    EXPECT_THROW(fromTextEditor(missing, 4), IoError);

    const std::string broken = scratch.file("broken.txt");
    // In UTF-8 the byte E9 opens a three-byte sequence, and the space after it cannot continue
    // one, so the text is malformed.
    writeFile(broken, editFile({"caf\xE9 in Latin-1"}));
    EXPECT_THROW(fromTextEditor(broken, 4), InvalidInput);
}

}  // namespace
}  // namespace sorrelin
