// Bundling a conversion's folder: which files are chapters, the tags and cover the book takes,
// and the folders it refuses.

#include "pipeline/audiobook.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "tests/support/chapter_tagger.h"
#include "tests/support/expect_error.h"
#include "tests/support/m4b_probe.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spoken_chapters.h"

namespace sorrelin::test {
namespace {

// Covers how numbered chapter files are found in a folder and bundled into one book. This test
// gives chapterFilesIn a folder of near misses; the others share the Bundle fixture, which speaks
// three chapters into one scratch folder and sends the book to another. A test that needs tags
// calls tagAll before bundleAudiobook, then reads the finished book back with probeBook. The
// refusal tests check the wording of the error and what remains on disk.
TEST(ChapterFiles, OnlyChapterNumbersCountAndSortAsNumbers) {
    ScratchDir scratch;
    // Only 1, 2 and 10 count. The rest each miss in one way: a leading zero, the number zero, a
    // name that is no number, a capital extension, or something added after or before the chapter
    // name.
    for (const std::string name : {"1.mp3", "2.mp3", "10.mp3", "012.mp3", "0.mp3", "notes.mp3",
                                   "3.MP3", "4.mp3.bak", ".5.mp3.Ab12Cd.tmp", "book.m4b"})
        writeFile(scratch.file(name), "x");
    std::vector<int> positions;
    for (const ChapterFile& file : chapterFilesIn(scratch.path().string())) {
        positions.push_back(file.position);
        // The path must be exactly what the position spells, so 012.mp3 cannot pass as chapter 12.
        EXPECT_EQ(file.path, scratch.file(std::to_string(file.position) + ".mp3"));
    }
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 10}));
    EXPECT_TRUE(throwsNaming<IoError>([&] { chapterFilesIn(scratch.file("nowhere")); },
                                      {scratch.file("nowhere")}));
}

// The chapters leave a gap at 3 and 4, so a test can tell a chapter's number from its place in the
// book. The book gets its own folder, which lets tests check that a failed run left nothing there.
class Bundle : public testing::Test {
protected:
    void SetUp() override {
        // Maps each chapter number to the path of its file. It runs before every test, so tags or
        // damage from one test do not reach the next.
        files = speakChapters(scratch.path(), {{1, "The opening of the book."},
                                               {2, "The middle of the book."},
                                               {5, "The close of the book."}});
    }

    // Gives all files the same album and track count, as a single conversion would, and each its
    // own number as track. Tests that want a mismatch retag one file afterwards. The count may
    // exceed the number of files present, and without a cover the files carry none.
    void tagAll(const std::string& album, const std::string& artist, int count,
                const std::optional<std::string>& cover = std::nullopt) {
        for (const auto& [position, path] : files) {
            ChapterTagging tagging;
            tagging.title = "Title of " + std::to_string(position);
            tagging.album = album;
            tagging.artist = artist;
            tagging.track = position;
            tagging.trackCount = count;
            tagging.frontCoverJpeg = cover;
            tagChapterFile(path, tagging);
        }
    }

    std::string folder() const { return scratch.path().string(); }
    // The stem of this name matters: it is the title expected of a book whose chapters have no
    // tags.
    std::string book() const { return (out.path() / "my-book.m4b").string(); }

    ScratchDir scratch;
    ScratchDir out;
    std::map<int, std::string> files;
};

TEST_F(Bundle, TheChaptersTagsNameTheBookAndItsMarks) {
    const std::string cover = smallJpeg();
    tagAll("The Tagged Book", "Tom Tagger", 6, cover);
    std::vector<std::size_t> done;
    // Progress counts bundled files, not chapter numbers: chapters 1, 2 and 5 are reported as 1,
    // 2, 3.
    const BundledBook bundled = bundleAudiobook(
        folder(), book(), {}, [&](std::size_t d, std::size_t, double) { done.push_back(d); });
    EXPECT_EQ(bundled.chapters, 3u);
    EXPECT_EQ(bundled.title, "The Tagged Book");
    EXPECT_TRUE(bundled.hasCover);
    EXPECT_EQ(done, (std::vector<std::size_t>{1, 2, 3}));

    const ProbedBook probed = probeBook(book());
    EXPECT_EQ(probed.tags.at("title"), "The Tagged Book");
    EXPECT_EQ(probed.tags.at("artist"), "Tom Tagger");
    ASSERT_EQ(probed.chapters.size(), 3u);
    EXPECT_EQ(probed.chapters[0].title, "Title of 1");
    EXPECT_EQ(probed.chapters[1].title, "Title of 2");
    // The third mark belongs to file 5.mp3 and takes its title from that file's tag.
    EXPECT_EQ(probed.chapters[2].title, "Title of 5");
    EXPECT_EQ(probed.picture, cover);
    // The reported length is compared with the one probed from the finished file, with a small
    // tolerance for rounding.
    EXPECT_NEAR(bundled.seconds, probed.seconds, 0.05);
}

// Bundles twice to the same path. The second run has no options, so it also shows that nothing of
// the first book's title or author survives the replacement.
TEST_F(Bundle, OptionsOverTagsAndFallbacksWithoutThem) {
    BundleOptions options;
    options.title = "Given Title";
    options.author = "Given Author";
    options.year = "2001";
    bundleAudiobook(folder(), book(), options);
    ProbedBook probed = probeBook(book());
    EXPECT_EQ(probed.tags.at("title"), "Given Title");
    EXPECT_EQ(probed.tags.at("artist"), "Given Author");
    EXPECT_EQ(probed.tags.at("date"), "2001");

    // Untagged files, as the desktop program writes them: the book is named after its file and
    // each mark after its chapter's number.
    bundleAudiobook(folder(), book(), {});
    probed = probeBook(book());
    EXPECT_EQ(probed.tags.at("title"), "my-book");
    // Without a known author the tag is left out altogether, not written empty.
    EXPECT_EQ(probed.tags.count("artist"), 0u);
    ASSERT_EQ(probed.chapters.size(), 3u);
    EXPECT_EQ(probed.chapters[2].title, "Chapter 5");
    EXPECT_FALSE(probed.picture.has_value());
}

TEST_F(Bundle, TheCoverComesFromTheFirstSourceThatHasOne) {
    const std::string tagged = smallJpeg();
    // Every case starts from chapters that carry a cover, so a case expecting another picture, or
    // none, proves that its option overrides them.
    tagAll("Book", "", 5, tagged);
    writeFile(out.path() / "cover.png", smallPng());
    writePdf((out.path() / "book.pdf").string(), {"The Cover Page", "Two"});
    writePdf((out.path() / "blank.pdf").string(), {"", "Two"});

    struct Case {
        std::string name;
        BundleOptions options;
        std::optional<std::string> picture;  // nullopt: none; "" : some JPEG
    };
    BundleOptions none, image, pdf, blankPdf, imageOverPdf;
    none.noCover = true;
    image.coverImage = (out.path() / "cover.png").string();
    pdf.pdf = (out.path() / "book.pdf").string();
    blankPdf.pdf = (out.path() / "blank.pdf").string();
    // Copies the options with the image already set and then adds the PDF, so both sources compete
    // and the image must win.
    imageOverPdf = image;
    imageOverPdf.pdf = pdf.pdf;
    // A blank first page yields no cover at all; the chapters' own cover does not step in,
    // although they have one.
    const std::vector<Case> cases = {{"--no-cover", none, std::nullopt},
                                     {"--cover", image, smallPng()},
                                     {"--cover and --pdf", imageOverPdf, smallPng()},
                                     {"--pdf", pdf, ""},
                                     {"--pdf with a blank first page", blankPdf, std::nullopt},
                                     {"the chapters' own", {}, tagged}};
    for (const Case& c : cases) {
        bundleAudiobook(folder(), book(), c.options);
        const ProbedBook probed = probeBook(book());
        if (!c.picture) {
            EXPECT_FALSE(probed.picture.has_value()) << c.name;
        } else if (c.picture->empty()) {
            // Has to stop the test when there is no picture, because the next lines dereference
            // it.
            ASSERT_TRUE(probed.picture.has_value()) << c.name;
            EXPECT_TRUE(probed.picture->starts_with("\xFF\xD8\xFF")) << c.name;
            // The chapters' cover is a JPEG too, so the leading bytes alone would not show that
            // the picture came from the PDF page.
            EXPECT_NE(*probed.picture, tagged) << c.name;
        } else {
            EXPECT_EQ(probed.picture, c.picture) << c.name;
        }
    }
}

// Album and track count tell conversions apart. The error must name both the odd file and one it
// disagrees with, so that the user can see which to remove.
TEST_F(Bundle, FilesOfAnotherConversionAreRefusedByName) {
    tagAll("New Book", "", 3);
    // 5.mp3 is left over from an earlier, longer book converted into the same folder.
    ChapterTagging old;
    old.title = "Old five";
    old.album = "Old Book";
    old.track = 5;
    old.trackCount = 40;
    tagChapterFile(files[5], old);
    EXPECT_TRUE(throwsNaming<InvalidInput>(
        [&] { bundleAudiobook(folder(), book(), {}); },
        {files[5], files[1], "another conversion", "Old Book", "New Book", "40 chapters"}));
    EXPECT_FALSE(std::filesystem::exists(book()));

    // Album and count now agree with the other files, which leaves one contradiction: the file is
    // named 5 but its tag says track 3.
    ChapterTagging renamed = old;
    renamed.album = "New Book";
    renamed.trackCount = 3;
    renamed.track = 3;
    tagChapterFile(files[5], renamed);
    EXPECT_TRUE(throwsNaming<InvalidInput>([&] { bundleAudiobook(folder(), book(), {}); },
                                           {files[5], "chapter 3 by its tag"}));
    EXPECT_FALSE(std::filesystem::exists(book()));
}

TEST_F(Bundle, AFolderWithoutChaptersOrABookOverAChapterIsRefused) {
    EXPECT_TRUE(
        throwsNaming<InvalidInput>([&] { bundleAudiobook(out.path().string(), book(), {}); },
                                   {out.path().string(), "no chapter file"}));
    // The requested book path is chapter 2 itself, so going ahead would destroy an input.
    EXPECT_TRUE(throwsNaming<InvalidInput>([&] { bundleAudiobook(folder(), files[2], {}); },
                                           {files[2], "would replace the chapter file"}));
    EXPECT_EQ(fileNamesIn(scratch.path()), (std::set<std::string>{"1.mp3", "2.mp3", "5.mp3"}));
}

TEST_F(Bundle, ADamagedChapterIsNamedAndNoBookIsLeft) {
    // Begins with the letters that open an ID3v2 tag, so a look at the first bytes is not enough
    // to find the damage.
    writeFile(files[2], "ID3 this is no audio at all, only some text in place of a chapter");
    EXPECT_TRUE(throwsNaming<InvalidInput>([&] { bundleAudiobook(folder(), book(), {}); },
                                           {files[2], "damaged"}));
    // Looks at the whole folder, so a half-written temporary file would fail the test as well.
    EXPECT_TRUE(fileNamesIn(out.path()).empty());
}

}  // namespace
}  // namespace sorrelin::test
