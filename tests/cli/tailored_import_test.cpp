// sorrelin-cli's import choices: --clean, --outline, --from-page/--to-page, and what convert
// and chapters do with them: --pages all, --replace.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pipeline/pipeline.h"
#include "tests/support/cli_world.h"
#include "tests/support/outline_pdf_writer.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/translate_server.h"

namespace sorrelin::test {
namespace {

using nlohmann::json;

// Six pages: a title page, then two chapters of two and three pages, each page with the book's
// title above and its number below.
const std::vector<std::string> kPages = {
    "Birds of the Coast",
    "Small Birds of the Coast\nPlovers\nThe plover runs along the tide line.\n2",
    "Small Birds of the Coast\nThey feed at dawn on sand and weed.\n3",
    "Small Birds of the Coast\nTerns\nThe tern dives for fish near Dr. Moss's boat [12].\n4",
    "Small Birds of the Coast\nTerns nest on shingle in noisy colonies.\n5",
    "Small Birds of the Coast\nFew stay for the winter months.\n6"};
// Each entry is a title, the page it points to and its level. "Feeding" is the only one on level
// 2, so it tells a shallow outline import from a deeper one.
const std::vector<OutlineItem> kOutline = {{"Plovers", 2, 1}, {"Feeding", 3, 2}, {"Terns", 4, 1}};

// Gives each test its own folder with book.pdf in it.
class TailoredImport : public ::testing::Test {
protected:
    // Only writes the PDF. Nothing is imported yet, so a test has to run an import before it reads
    // the edit file.
    void SetUp() override { writePdfWithOutline(world.inWork("book.pdf"), kPages, kOutline); }
    // Reads the file anew on each call, so the result is that of the latest import; keep a copy to
    // compare with an earlier one.
    std::string editFile() const { return readFile(world.inWork("TextToEdit.txt")); }
    // Returns the chapter list as parsed JSON, one element with its text per chapter. ASSERT
    // macros need a void function, so a failed run is noted with EXPECT and parsing goes on;
    // output that is not JSON then throws and fails the test.
    json chapters(const std::vector<std::string>& extra = {}) const {
        std::vector<std::string> arguments = {"chapters", "--json"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ProcessResult result = world.run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return json::parse(result.out);
    }
    CliWorld world;
};

TEST_F(TailoredImport, WithoutChoicesTheImportWritesWhatTheWindowWrites) {
    ASSERT_EQ(world.run({"import", "book.pdf"}).exitCode, 0);
    // The pipeline's own functions write to a second file, so the one from the command stays there
    // to be compared.
    const std::string expected = world.inWork("expected.txt");
    toTextEditor(openPDF(world.inWork("book.pdf")), expected);
    EXPECT_EQ(editFile(), readFile(expected));
    // A range that is the whole document is no choice either.
    ASSERT_EQ(world.run({"import", "book.pdf", "--from-page", "1"}).exitCode, 0);
    EXPECT_EQ(editFile(), readFile(expected));
}

// Pages 2 to 6 carry the running head and a number, the title page neither, hence five of each.
TEST_F(TailoredImport, CleanReportsEachStepAndKeepsEveryPageMarker) {
    const ProcessResult result = world.run({"import", "--clean", "book.pdf"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "book.pdf selected.\n"
              "Removed 5 running heads, 5 page numbers; joined 0 words broken at line ends.\n"
              "Finished importing.\n");
    const std::string text = editFile();
    EXPECT_EQ(text.find("Small Birds of the Coast"), std::string::npos) << text;
    // The chapter's own heading and text stay, and an empty line still separates them from the
    // next marker.
    EXPECT_NE(text.find("<page>\nPlovers\nThe plover runs along the tide line.\n\n<page>"),
              std::string::npos)
        << text;
    std::size_t markers = 0;
    // Stepping one character past each hit keeps find() from returning the same marker forever.
    for (std::size_t at = 0; (at = text.find("<page>", at)) != std::string::npos; ++at) ++markers;
    EXPECT_EQ(markers, kPages.size() + 1);  // the header's and one per page

    // Imports from the PDF again, so the heads are back, and only the named step runs and is
    // reported.
    const ProcessResult some = world.run({"import", "--clean=numbers", "book.pdf"});
    ASSERT_EQ(some.exitCode, 0) << some.err;
    EXPECT_NE(some.out.find("\nRemoved 5 page numbers.\n"), std::string::npos) << some.out;
    EXPECT_NE(editFile().find("Small Birds of the Coast"), std::string::npos);

    // "heads" is a valid step, but one unknown name is enough to refuse the whole list.
    const ProcessResult wrong = world.run({"import", "--clean=heads,margins", "book.pdf"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("\"margins\" is no cleaning step"), std::string::npos) << wrong.err;
}

TEST_F(TailoredImport, OutlineStartsChaptersThatPagesAllCutAtAndTheListingTitles) {
    const ProcessResult result = world.run({"import", "book.pdf", "--clean", "--outline"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\nMarked 2 chapters from the outline.\n"), std::string::npos)
        << result.out;
    // By default only level 1 of the outline counts, so the cuts fall before pages 2 and 4: [1][2
    // 3][4 5 6].
    const json all = chapters({"--pages", "all"});
    ASSERT_EQ(all.size(), 3u) << all.dump(1);
    EXPECT_EQ(all[0]["text"], "Birds of the Coast");
    EXPECT_TRUE(all[1]["text"].get<std::string>().starts_with("Plovers\nThe plover runs"));
    EXPECT_TRUE(all[2]["text"].get<std::string>().starts_with("Terns\nThe tern dives"));
    // With a number of pages the regular boundaries, after pages 2, 4 and 6, cut as well:
    // [1][2][3][4][5 6].
    EXPECT_EQ(chapters({"--pages", "2"}).size(), 5u);

    // Without --json the command prints a table for people, where each chapter shows its first
    // line.
    const ProcessResult listing = world.run({"chapters", "--pages", "all"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_NE(listing.out.find("first line\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("  Plovers\n"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("  Terns\n"), std::string::npos) << listing.out;

    // Level 2 adds "Feeding" on page 3, which gives [1][2][3][4 5 6]. The second import replaces
    // the markers of the first.
    ASSERT_EQ(world.run({"import", "book.pdf", "--clean", "--outline-level", "2"}).exitCode, 0);
    const json deeper = chapters({"--pages", "all"});
    ASSERT_EQ(deeper.size(), 4u) << deeper.dump(1);
    // The text is just that of page 3: the bookmark's title "Feeding" is not put into it.
    EXPECT_EQ(deeper[2]["text"], "They feed at dawn on sand and weed.");
}

TEST_F(TailoredImport, APdfWithoutOutlineSaysSoAndImportsUnchanged) {
    writePdf(world.inWork("plain.pdf"), kPages);
    // Asking for an outline that is not there is reported but is no error: the exit code stays 0.
    const ProcessResult result = world.run({"import", "plain.pdf", "--outline"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "plain.pdf selected.\n"
              "plain.pdf has no outline (bookmarks): no chapter markers added.\n"
              "Finished importing.\n");
    // Has to be copied now, because the next import overwrites the edit file.
    const std::string withOutline = editFile();
    ASSERT_EQ(world.run({"import", "plain.pdf"}).exitCode, 0);
    EXPECT_EQ(withOutline, editFile());
}

TEST_F(TailoredImport, APageRangeImportsThosePagesAsIfTheyWereAll) {
    const ProcessResult result =
        world.run({"import", "book.pdf", "--from-page", "4", "--to-page", "5", "--outline"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\nImported pages 4 to 5.\n"), std::string::npos) << result.out;
    // Page 4 is the first now: the outline's "Terns" there starts no chapter of its own.
    EXPECT_NE(result.out.find("\nMarked 0 chapters from the outline.\n"), std::string::npos);
    // One page to a chapter, so the two chapters are pages 4 and 5 of the PDF. They were not
    // cleaned and still begin with the running head, so the checks search inside the text.
    const json pages = chapters({"--pages", "1"});
    ASSERT_EQ(pages.size(), 2u) << pages.dump(1);
    EXPECT_TRUE(pages[0]["text"].get<std::string>().find("The tern dives") != std::string::npos);
    EXPECT_TRUE(pages[1]["text"].get<std::string>().find("noisy colonies") != std::string::npos);

    // The good import of pages 4 and 5 is what every refused one below must leave as it was.
    const std::string before = editFile();
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    // Covers a first page past the end, a last page past the end, a range in the wrong order and
    // page 0. The first two messages also tell how many pages the PDF has.
    const Case cases[] = {
        {{"--from-page", "7"}, "Cannot import from page 7: \"book.pdf\" has 6 pages."},
        {{"--to-page", "9"}, "Cannot import up to page 9: \"book.pdf\" has 6 pages."},
        {{"--from-page", "5", "--to-page", "4"}, "comes before the first"},
        {{"--from-page", "0"}, "--from-page"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"import", "book.pdf"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProcessResult wrong = world.run(arguments);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_NE(wrong.err.find(c.message), std::string::npos) << wrong.err;
        EXPECT_EQ(editFile(), before);  // nothing the user had is lost
    }
}

TEST_F(TailoredImport, ImportChoicesOnConvertAndChaptersNeedABook) {
    // Without a PDF there is nothing to import, so a cleaning choice is refused rather than
    // ignored.
    const ProcessResult result = world.run({"chapters", "--clean"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--clean requires BOOK.pdf"), std::string::npos) << result.err;
}

// Starts from a cleaned import without outline marks, so --pages all gives the whole book as one
// chapter.
class Replacing : public TailoredImport {
protected:
    void SetUp() override {
        // Must come first, as it writes the book.pdf that the import reads.
        TailoredImport::SetUp();
        ASSERT_EQ(world.run({"import", "book.pdf", "--clean"}).exitCode, 0);
    }
    // Always writes the same say.txt, so a new call replaces the rules of the one before.
    std::string rules(const std::string& text) {
        writeFile(world.inWork("say.txt"), text);
        return world.inWork("say.txt");
    }
};

TEST_F(Replacing, ChaptersShowTheTextAsItWillBeSpoken) {
    // Each rule is a pattern, a tab and its replacement; the # line and the empty line are no
    // rules. The third has nothing after its tab and so deletes "[12]", with the space before it.
    // The last swaps its two groups, turning "tern dives" into "dives, the tern".
    const std::string file = rules(
        "# abbreviations, a name, note markers\n"
        "\\bDr\\.\tDoctor\n"
        "Moss's\tMoss-es\n"
        "\\s*\\[\\d+\\]\t\n"
        "\n"
        "(tern) (dives)\t$2, the $1\n");
    const json spoken = chapters({"--pages", "all", "--replace", file});
    ASSERT_EQ(spoken.size(), 1u);
    const std::string text = spoken[0]["text"];
    EXPECT_NE(text.find("The dives, the tern for fish near Doctor Moss-es boat."),
              std::string::npos)
        << text;
}

TEST_F(Replacing, TheOnlineVoiceGetsTheReplacedText) {
    // Takes the place of the speech service through --speech-url and keeps what it was sent, so
    // the test sees the text that would be spoken.
    TranslateServer service;
    const std::filesystem::path out = world.work() / "audio";
    std::filesystem::create_directory(out);
    const ProcessResult result = world.run(
        {"convert", "--pages", "all", "--out", out.string(), "--speech", "online", "--speech-url",
         service.baseUrl(), "--replace", rules("\\bDr\\.\tDoctor\n\\s*\\[\\d+\\]\t\n")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string heard;
    // The text can arrive in several parts, so they are joined, with a space between, before
    // searching.
    for (const ReceivedPart& part : service.received()) heard += part.text + " ";
    EXPECT_NE(heard.find("Doctor Moss"), std::string::npos) << heard;
    EXPECT_EQ(heard.find("Dr."), std::string::npos) << heard;
    EXPECT_EQ(heard.find("[12]"), std::string::npos) << heard;
}

TEST_F(Replacing, AMistakeInTheFileNamesItsLineAndChangesNothing) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"# fine\nok\tfine\n(unclosed\tx\n", "say.txt\", line 3: the pattern is not a valid"},
        {"no tab here\n", "say.txt\", line 1: no tab between the pattern and its replacement"},
        {"a(b)\t$2\n", "say.txt\", line 1: the replacement names group $2"},
        {"\tempty\n", "say.txt\", line 1: the pattern before the tab is empty"},
    };
    const std::string before = editFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProcessResult result =
            world.run({"convert", "book.pdf", "--speech", "offline", "--out", world.work().string(),
                       "--replace", rules(c.file)});
        // A mistake inside the rules file ends with 1, unlike a wrong option, which ends with 2 in
        // the tests above.
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");  // read before the import: nothing was done
        // The command names book.pdf without --clean, so an import would have brought the running
        // heads back; equal text shows that none took place.
        EXPECT_EQ(editFile(), before);
    }
}

}  // namespace
}  // namespace sorrelin::test
