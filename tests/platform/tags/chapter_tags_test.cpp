// Chapter tags read back with TagLib from real MP3s, tagged as a conversion tags them.

#include "platform/tags/chapter_tags.h"

#include <gtest/gtest.h>

#include "tests/support/chapter_tagger.h"
#include "tests/support/mp3_maker.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

// Each test starts with its own scratch folder and a freshly made tone MP3 at path, to which no
// chapter tags have been added.
class ChapterTags : public testing::Test {
protected:
    void SetUp() override {
        Tone tone;
        tone.kilobitsPerSecond = 64;  // room for LAME's Info frame
        writeFile(path, makeToneMp3(tone).bytes);
    }
    ScratchDir scratch;
    // Built from scratch, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string path = scratch.file("3.mp3");
};

TEST_F(ChapterTags, TheFieldsAConversionWritesAreReadBack) {
    ChapterTagging tagging;
    tagging.title = "Chapitre trois : l'été";
    tagging.album = "Le Livre";
    tagging.artist = "Zoë Auteur";
    tagging.track = 3;
    tagging.trackCount = 12;
    tagging.year = 1998;
    tagging.frontCoverJpeg = smallJpeg();
    tagChapterFile(path, tagging);

    // Inside these tests the plain name ChapterTags means the fixture, so the type read back needs
    // its platform:: prefix.
    const platform::ChapterTags tags = platform::readChapterTags(path);
    EXPECT_EQ(tags.title, tagging.title);
    EXPECT_EQ(tags.album, tagging.album);
    EXPECT_EQ(tags.artist, tagging.artist);
    // The year goes in as the number 1998 and comes back as text.
    EXPECT_EQ(tags.year, "1998");
    EXPECT_EQ(tags.track, 3);
    EXPECT_EQ(tags.trackCount, 12);
    // Ends the test when there is no cover, since the next lines dereference it.
    ASSERT_TRUE(tags.frontCover.has_value());
    EXPECT_EQ(tags.frontCover->bytes, *tagging.frontCoverJpeg);
    EXPECT_EQ(tags.frontCover->format, platform::CoverImage::Format::Jpeg);
}

TEST_F(ChapterTags, AFileWithoutTagsOrNotAnMp3GivesEmptyTags) {
    // An MP3 frame starts with the byte FF, so a run of 7F holds none. In the loop, gone.mp3 is
    // never created: a missing file must give empty tags too, not an exception.
    writeFile(scratch.file("garbage.mp3"), std::string(3000, '\x7F'));
    for (const std::string& file : {path, scratch.file("garbage.mp3"), scratch.file("gone.mp3")}) {
        const platform::ChapterTags tags = platform::readChapterTags(file);
        EXPECT_EQ(tags.title, "") << file;
        EXPECT_EQ(tags.album, "") << file;
        EXPECT_EQ(tags.track, 0) << file;
        EXPECT_EQ(tags.trackCount, 0) << file;
        EXPECT_FALSE(tags.frontCover.has_value()) << file;
    }
}

TEST_F(ChapterTags, AFrontCoverThatIsNoPictureCountsAsNone) {
    ChapterTagging tagging;
    tagging.title = "Four";
    tagging.track = 4;
    tagging.trackCount = 4;
    tagging.frontCoverJpeg = "not a picture";
    tagChapterFile(path, tagging);
    const platform::ChapterTags tags = platform::readChapterTags(path);
    EXPECT_EQ(tags.title, "Four");
    // A cover that is not recognised costs only the cover; the title stored beside it is still
    // read.
    EXPECT_FALSE(tags.frontCover.has_value());
}

}  // namespace
}  // namespace sorrelin::test
