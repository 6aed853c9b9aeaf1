// `sorrelin-cli bundle` end to end: a real offline conversion with its tags, one M4B, checked
// with ffprobe as a listener's app would read it.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "tests/support/cli_world.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

const std::string kErrorPrefix = "sorrelin-cli: error: ";

// One chapter a page; the third page holds only a page number, so 3.mp3 never appears.
const std::vector<std::string> kBook = {
    "Once upon a time\nthe book began.", "Then the middle part\nwent on for a while.", "12",
    "A turn came\nat the fourth page.", "And the end\nclosed it all."};
// The 1-based pages of kBook that become audio, and so also the names of the MP3 files. Keep it in
// step with kBook: the tests take both the expected chapter count and the file names from it.
const std::vector<int> kSpoken = {1, 2, 4, 5};

// Runs ffprobe on a file and parses its JSON report. A failed run throws, which ends the test with
// ffprobe's own message instead of a confusing parse error.
nlohmann::json ffprobe(const std::string& file) {
    const ProcessResult probed = runProcess(
        "/usr/bin/ffprobe",
        {"-v", "error", "-show_chapters", "-show_format", "-show_streams", "-of", "json", file});
    if (probed.exitCode != 0) throw std::runtime_error("ffprobe failed: " + probed.err);
    return nlohmann::json::parse(probed.out);
}

// ffprobe writes times and durations as JSON strings such as "1.500000", so they need converting
// before any arithmetic.
double number(const nlohmann::json& value) { return std::stod(value.get<std::string>()); }

// A cover in an M4B shows up as a stream of its own, told apart from the audio by its attached_pic
// flag.
bool hasAttachedPicture(const nlohmann::json& probed) {
    for (const nlohmann::json& stream : probed["streams"])
        if (stream["disposition"]["attached_pic"] == 1) return true;
    return false;
}

// Each test gets a fresh world with only the PDF written by SetUp. The conversion is a separate
// call, so a test that needs no audio does not pay for it.
class Bundle : public testing::Test {
protected:
    // Converts the book into `folder` (relative to the working folder); the conversion tags
    // each file: the chapter's first line as its title, the book as album, the PDF's first page
    // as the front cover.
    void convertAndTag(const std::string& folder) {
        std::filesystem::create_directories(world.work() / folder);
        const ProcessResult converted =
            world.run({"convert", "book.pdf", "--speech", "offline", "--pages", "1", "--out",
                       folder, "--title", "The Test Book", "--author", "Tess Author"});
        ASSERT_EQ(converted.exitCode, 0) << converted.err;
    }

    void SetUp() override { writePdf(world.inWork("book.pdf"), kBook); }

    CliWorld world;
};

TEST_F(Bundle, FfprobeListsEveryChapterWithItsTitleStartAndTheCover) {
    convertAndTag("out");
    // The two commands of the README: the cover comes from the chapter files' tags.
    const ProcessResult result = world.run({"bundle", "out", "--out", "book.m4b"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Only the start and end of the output are compared, which leaves the seconds open, since they
    // depend on how long the speech turns out.
    ASSERT_TRUE(
        result.out.starts_with("Bundling 4 chapters into book.m4b.\nBundled 4 chapters (0:00:"))
        << result.out;
    EXPECT_TRUE(result.out.ends_with(") into book.m4b.\n")) << result.out;

    const nlohmann::json probed = ffprobe(world.inWork("book.m4b"));
    const nlohmann::json& chapters = probed["chapters"];
    ASSERT_EQ(chapters.size(), kSpoken.size());
    // expectedStart adds up the decoded lengths of the chapter files so far, while sumOfChapters
    // adds up the lengths the M4B itself claims. Comparing the total with both catches a wrong
    // chapter table as well as lost audio.
    double expectedStart = 0, sumOfChapters = 0;
    for (std::size_t k = 0; k < kSpoken.size(); ++k) {
        // Page numbers start at 1 and the vector at 0: for k = 2, kSpoken gives 4, so the text is
        // kBook[3], the title "A turn came" and the file out/4.mp3.
        const std::string& page = kBook[static_cast<std::size_t>(kSpoken[k] - 1)];
        const double fileSeconds =
            decodeMp3File(world.inWork("out/" + std::to_string(kSpoken[k]) + ".mp3")).seconds();
        const nlohmann::json& chapter = chapters[k];
        EXPECT_EQ(chapter["tags"]["title"], page.substr(0, page.find('\n'))) << k;
        // A chapter must start where the files before it end, within 2 milliseconds. The check
        // comes before this file's length is added, so the first chapter is expected at 0.
        EXPECT_NEAR(number(chapter["start_time"]), expectedStart, 0.002) << k;
        sumOfChapters += number(chapter["end_time"]) - number(chapter["start_time"]);
        expectedStart += fileSeconds;
    }
    const double total = number(probed["format"]["duration"]);
    EXPECT_NEAR(total, sumOfChapters, 0.5);
    EXPECT_NEAR(total, expectedStart, 0.5);
    // The bundle command was given neither title nor author, so both must have come through from
    // the conversion.
    EXPECT_EQ(probed["format"]["tags"]["title"], "The Test Book");
    EXPECT_EQ(probed["format"]["tags"]["artist"], "Tess Author");
    EXPECT_TRUE(hasAttachedPicture(probed));
}

TEST_F(Bundle, TheDefaultFolderAndNoCover) {
    // Bundle gets no folder below, so the files go where it looks by default: Downloads in the
    // test's home folder, reached here from the working folder.
    convertAndTag("../home/Downloads");
    const ProcessResult result = world.run(
        {"bundle", "--out", "book.m4b", "--no-cover", "--title", "Another Title", "--quiet"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "");
    const nlohmann::json probed = ffprobe(world.inWork("book.m4b"));
    EXPECT_EQ(probed["chapters"].size(), kSpoken.size());
    // The title option wins over "The Test Book", which the conversion was given.
    EXPECT_EQ(probed["format"]["tags"]["title"], "Another Title");
    EXPECT_FALSE(hasAttachedPicture(probed));
}

TEST_F(Bundle, ADamagedChapterFailsNamingItAndLeavesNoBook) {
    convertAndTag("out");
    const std::string whole = readFile(world.inWork("out/4.mp3"));
    // Keeping only the first third cuts the file off in the middle. One such chapter must fail the
    // whole bundle, although the other three are intact.
    writeFile(world.inWork("out/4.mp3"), whole.substr(0, whole.size() / 3));
    const ProcessResult result = world.run({"bundle", "out", "--out", "book.m4b"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with(kErrorPrefix + "The chapter file \"out/4.mp3\" is damaged"))
        << result.err;
    // Comparing the full listing means that a leftover temporary file fails the test just as
    // book.m4b would.
    EXPECT_EQ(fileNamesIn(world.work()),
              (std::set<std::string>{"TextToEdit.txt", "book.pdf", "out"}));
}

// A command line that is wrong in itself exits with 2, and a valid one that cannot be carried out
// exits with 1. The cases are a missing output, two cover options that contradict each other, a
// year of 99 and an empty output name.
TEST_F(Bundle, UsageErrors) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"bundle", "out"},
          std::vector<std::string>{"bundle", "--out", "b.m4b", "--cover", "c.jpg", "--no-cover"},
          std::vector<std::string>{"bundle", "--out", "b.m4b", "--year", "99"},
          std::vector<std::string>{"bundle", "--out", ""}}) {
        const ProcessResult result = world.run(arguments);
        EXPECT_EQ(result.exitCode, 2) << arguments.back();
        EXPECT_TRUE(result.err.starts_with(kErrorPrefix)) << result.err;
    }
    // The working folder holds the PDF but no conversion has run, so the arguments are valid and
    // there is simply nothing to bundle.
    const ProcessResult empty = world.run({"bundle", ".", "--out", "b.m4b"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("holds no chapter file"), std::string::npos) << empty.err;
}

}  // namespace
}  // namespace sorrelin::test
