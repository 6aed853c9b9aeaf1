// `sorrelin-cli chapters`: what each audio file would hold, listed without speaking.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "pipeline/pipeline.h"
#include "tests/support/cli_world.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

using nlohmann::json;

// Five pages, two to a chapter: letters in several scripts, a chapter of digits and
// punctuation only (skipped), a page without text.
const std::vector<std::string> kPages = {"Première page, café.", "Zweite Seite", "42 – 7", "",
                                         "日本語のテキスト"};

class Chapters : public testing::Test {
protected:
    void SetUp() override { toTextEditor(kPages, world.inWork("TextToEdit.txt")); }
    CliWorld world;
};

TEST_F(Chapters, JsonHoldsEveryChapterWithItsFullText) {
    const ProcessResult result = world.run({"chapters", "--pages", "2", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Characters are code points: "è", "é", "–" and the Japanese ones count once each.
    const json expected = json::parse(R"([
        {"number": 1, "skipped": false, "chars": 33, "text": "Première page, café.\nZweite Seite"},
        {"number": 2, "skipped": true, "chars": 6, "text": "42 – 7"},
        {"number": 3, "skipped": false, "chars": 8, "text": "日本語のテキスト"}
    ])");
    EXPECT_EQ(json::parse(result.out), expected);
    // Non-ASCII text is written as itself, not as \u escapes.
    EXPECT_NE(result.out.find("café"), std::string::npos);
}

TEST_F(Chapters, ListingShowsSkippedChaptersLengthsAndPreviews) {
    const ProcessResult result = world.run({"chapters", "--pages", "2"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");

    std::vector<std::string> lines;
    std::istringstream in(result.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    // 33 characters at 14 a second is about 2 seconds; 8 about 1.
    const std::regex expected[] = {
        std::regex("chapter +audio file +chars +length +first words"),
        std::regex(" *1 +1\\.mp3 +33 +0:02 +Première page, café\\. Zweite Seite"),
        std::regex(" *2 +\\(skipped\\) +6 +- +42 – 7"),
        std::regex(" *3 +3\\.mp3 +8 +0:01 +日本語のテキスト"),
        std::regex("3 chapters: 2 to speak, 1 skipped \\(no letter\\), about 0:03 of speech\\."),
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], expected[i])) << "line " << i << ": " << lines[i];
}

TEST_F(Chapters, PreviewIsShortAndShowsNoControlCharacters) {
    std::string words;
    for (int i = 1; i <= 20; ++i) words += (i > 1 ? " word" : "word") + std::to_string(100 + i);
    const std::string escapes = "Bell\x07 and\x1b[31m red\ttab";
    const std::string longWord(100, 'x');
    toTextEditor({words, escapes, longWord}, world.inWork("TextToEdit.txt"));

    const ProcessResult result = world.run({"chapters", "--pages", "1"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // 20 words of 7 characters and 19 spaces: 159 characters, about 11 seconds.
    EXPECT_NE(
        result.out.find(
            "159    0:11  word101 word102 word103 word104 word105 word106 word107 word108 ...\n"),
        std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("  Bell and [31m red tab\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos);
    EXPECT_NE(result.out.find("  " + std::string(72, 'x') + "...\n"), std::string::npos)
        << result.out;

    // The JSON keeps the text whole, control characters escaped as JSON requires.
    const ProcessResult asJson = world.run({"chapters", "--pages", "1", "--json"});
    ASSERT_EQ(asJson.exitCode, 0) << asJson.err;
    EXPECT_EQ(json::parse(asJson.out)[1]["text"], escapes);
}

TEST_F(Chapters, NoPagesGiveNoChapters) {
    toTextEditor({}, world.inWork("TextToEdit.txt"));
    const ProcessResult listing = world.run({"chapters"});
    EXPECT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_EQ(listing.out,
              "No chapters: the edit file holds no page between \"<page>\" markers.\n");
    const ProcessResult asJson = world.run({"chapters", "--json"});
    EXPECT_EQ(asJson.exitCode, 0) << asJson.err;
    EXPECT_EQ(json::parse(asJson.out), json::array());
}

TEST_F(Chapters, WithAPdfImportsItFirstAndJsonStaysTheOnlyOutput) {
    writePdf(world.inWork("book.pdf"), {"Alpha page", "Beta page", "Gamma page"});
    const ProcessResult result =
        world.run({"chapters", "book.pdf", "--edit-file", "mine.txt", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const json chapters = json::parse(result.out);  // nothing but the array on standard output
    // The listing is of the edit file just written, read back as a conversion would read it.
    const std::vector<std::string> expected = fromTextEditor(world.inWork("mine.txt"), 4);
    ASSERT_EQ(chapters.size(), 1u);
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(chapters[0]["text"], expected[0]);
    for (const char* page : {"Alpha page", "Beta page", "Gamma page"})
        EXPECT_NE(expected[0].find(page), std::string::npos) << expected[0];

    const ProcessResult listing = world.run({"chapters", "book.pdf", "--pages", "2"});
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    EXPECT_TRUE(listing.out.starts_with("book.pdf selected.\nFinished importing.\nchapter "))
        << listing.out;
}

TEST_F(Chapters, PagesAreCountedInDecimal) {
    std::vector<std::string> pages;
    for (int i = 1; i <= 10; ++i) pages.push_back("page " + std::to_string(i));
    toTextEditor(pages, world.inWork("TextToEdit.txt"));
    // A leading zero is no octal prefix: "010" is ten pages, so one chapter, not two.
    const ProcessResult result = world.run({"chapters", "--pages", "010", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(json::parse(result.out).size(), 1u) << result.out;
}

TEST_F(Chapters, MissingEditFileFailsNamingIt) {
    const ProcessResult result = world.run({"chapters", "--edit-file", "absent.txt"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.err.starts_with("sorrelin-cli: error: ")) << result.err;
    EXPECT_NE(result.err.find("absent.txt"), std::string::npos) << result.err;
}

// The estimate follows the voice: espeak-ng's own pace for the language (faster in French),
// scaled by the rate, or the online voice's 14 characters a second.
TEST(ChaptersEstimate, FollowsTheEngineLanguageAndRate) {
    CliWorld world;
    const std::string page(1780, 'a');  // one long "word" is enough for a character count
    toTextEditor({page}, world.inWork("TextToEdit.txt"));
    struct Case {
        std::vector<std::string> options;
        const char* length;
    };
    const Case cases[] = {
        {{}, "2:07"},                                        // 1780 / 14
        {{"--speech", "online", "--lang", "fr"}, "2:07"},    // 1780 / 14
        {{"--speech", "offline"}, "1:40"},                   // 1780 / 17.8
        {{"--speech", "offline", "--lang", "fr"}, "1:19"},   // 1780 / 22.4
        {{"--speech", "offline", "--rate", "350"}, "0:50"},  // twice as fast as 175
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"chapters"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        const ProcessResult result = world.run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(
            std::regex_search(result.out, std::regex(std::string(" 1780 +") + c.length + " ")))
            << result.out;
    }
    const ProcessResult environment = world.run({"chapters"}, {{"SORRELIN_SPEECH", "offline"}});
    EXPECT_NE(environment.out.find(" 1:40 "), std::string::npos) << environment.out;
}

}  // namespace
}  // namespace sorrelin::test
