// The front cover in the MP3 tags of `sorrelin-cli convert`: the PDF's first page, a picture of
// the user's, or none, changed without speaking the chapters again.

#include <gtest/gtest.h>

#include "platform/pdf/cover_renderer.h"
#include "platform/tags/chapter_tags.h"
#include "platform/tags/mp3_tag.h"
#include "tests/support/chapter_tagger.h"
#include "tests/support/cli_world.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

// Converts a three-page PDF at one page to a file, then converts again into the same folder with
// other cover options and reads the tags back from the MP3s. Cover and audio are read separately,
// which lets a test show that a new cover rewrites the tag while the spoken audio stays byte for
// byte the same. The runs depend on their order, since each starts from the files and the edit
// file that the one before it left.
const std::vector<std::string> kBook = {"The Cover Page\nof a small book", "Chapter one speaks.",
                                        "Chapter two ends it."};
const std::vector<std::string> kFiles = {"1.mp3", "2.mp3", "3.mp3"};

class ConvertCover : public testing::Test {
protected:
    void SetUp() override {
        writePdf(world.inWork("book.pdf"), kBook);
        std::filesystem::create_directory(world.work() / "out");
    }

    // The engine, page count and folder are the same in each call, so chapters match up between
    // runs and just the extra arguments differ. Without a PDF among them, the run uses the edit
    // file of an earlier import.
    ProcessResult convert(std::vector<std::string> extra) {
        std::vector<std::string> arguments = {"convert", "--speech", "offline", "--pages",
                                              "1",       "--out",    "out"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return world.run(arguments);
    }

    // An empty result means that the file's tags hold no front cover.
    std::optional<platform::CoverImage> coverOf(const std::string& name) const {
        return platform::readChapterTags(world.inWork("out/" + name)).frontCover;
    }
    // The result of reading is used unchecked, so call this for files that a successful conversion
    // has written.
    std::string audioOf(const std::string& name) const {
        return platform::readTaggedMp3(world.inWork("out/" + name))->audio;
    }

    CliWorld world;
};

TEST_F(ConvertCover, FromAPdfEveryFileCarriesItsFirstPage) {
    const ProcessResult result = convert({"book.pdf"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Rendered here with the platform's own renderer, to have the exact bytes that the tags should
    // hold.
    const std::optional<platform::CoverImage> page =
        platform::renderCover(world.inWork("book.pdf"));
    ASSERT_TRUE(page.has_value());
    for (const std::string& name : kFiles) {
        const std::optional<platform::CoverImage> cover = coverOf(name);
        ASSERT_TRUE(cover.has_value()) << name;
        EXPECT_EQ(cover->format, platform::CoverImage::Format::Jpeg) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name, not two whole
        // images.
        EXPECT_TRUE(cover->bytes == page->bytes) << name;
    }

    // From the edit file alone, nothing chooses a cover: the files stay as they are.
    std::map<std::string, std::string> before;
    // Whole files this time, tags included, so even a tag rewritten with the same cover but other
    // bytes would be noticed.
    for (const std::string& name : kFiles) before[name] = readFile(world.inWork("out/" + name));
    const ProcessResult again = convert({});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    for (const std::string& name : kFiles)
        EXPECT_TRUE(readFile(world.inWork("out/" + name)) == before[name]) << name;
}

TEST_F(ConvertCover, ANewCoverOrNoneReplacesTheTagAndKeepsTheAudio) {
    ASSERT_EQ(convert({"book.pdf"}).exitCode, 0);
    std::map<std::string, std::string> audio;
    for (const std::string& name : kFiles) audio[name] = audioOf(name);

    writeFile(world.inWork("mine.png"), smallPng());
    const ProcessResult covered = convert({"--cover", "mine.png"});
    ASSERT_EQ(covered.exitCode, 0) << covered.err;
    // A new picture does not count as a change to the chapter: its speech is kept and the tag
    // alone is replaced.
    EXPECT_NE(covered.out.find("chapter 2: unchanged, kept"), std::string::npos) << covered.out;
    for (const std::string& name : kFiles) {
        const std::optional<platform::CoverImage> cover = coverOf(name);
        ASSERT_TRUE(cover.has_value()) << name;
        EXPECT_EQ(cover->bytes, smallPng()) << name;
        EXPECT_TRUE(audioOf(name) == audio[name]) << name;
    }

    const ProcessResult bare = convert({"--no-cover"});
    ASSERT_EQ(bare.exitCode, 0) << bare.err;
    for (const std::string& name : kFiles) {
        EXPECT_FALSE(coverOf(name).has_value()) << name;
        EXPECT_TRUE(audioOf(name) == audio[name]) << name;
    }

    // A chapter spoken again keeps the cover its file had.
    ASSERT_EQ(convert({"--cover", "mine.png"}).exitCode, 0);
    // Speaks chapter 2 anew without naming a cover, so the picture found afterwards must have been
    // carried over from the old file.
    const ProcessResult forced = convert({"--force", "--chapters", "2"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    ASSERT_TRUE(coverOf("2.mp3").has_value());
    EXPECT_EQ(coverOf("2.mp3")->bytes, smallPng());
}

TEST_F(ConvertCover, ABlankFirstPageGivesNoCoverAndABadPictureChangesNothing) {
    writePdf(world.inWork("blank.pdf"), {"", "Only the second page speaks."});
    ASSERT_EQ(convert({"blank.pdf"}).exitCode, 0);
    // Page 1 has no letters, so chapter 1 is skipped and the spoken page is in 2.mp3.
    EXPECT_FALSE(coverOf("2.mp3").has_value());

    const std::string editFile = readFile(world.inWork("TextToEdit.txt"));
    writeFile(world.inWork("notes.txt"), "not a picture");
    const ProcessResult refused = convert({"book.pdf", "--cover", "notes.txt"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("\"notes.txt\" is not a JPEG or PNG image"), std::string::npos)
        << refused.err;
    // The edit file still holds the text of blank.pdf, so the picture was refused before book.pdf
    // could be imported over it.
    EXPECT_EQ(readFile(world.inWork("TextToEdit.txt")), editFile);
    // Contradictory options exit with 2, unlike the 1 of a run that fails. No a.jpg exists, so the
    // clash is reported ahead of the missing picture.
    EXPECT_EQ(world.run({"convert", "--cover", "a.jpg", "--no-cover"}).exitCode, 2);
}

}  // namespace
}  // namespace sorrelin::test
