// The terminal tool's MP3 tag: written by TagLib in front of real MP3 audio, read back by
// TagLib's own file reader, and what a file without such a tag gives.

#include "platform/tags/mp3_tag.h"

#include <gtest/gtest.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <string>

#include "platform/mp3_frames.h"
#include "platform/tags/sha256.h"
#include "tests/support/mp3_maker.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

TEST(Sha256, GivesTheStandardDigests) {
    EXPECT_EQ(platform::sha256Hex(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(platform::sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Mp3Tag, WrittenInFrontOfTheAudioAndReadBack) {
    ScratchDir folder;
    Tone tone;
    tone.milliseconds = 1500;
    tone.kilobitsPerSecond = 64;  // LAME's Info frame needs room
    const MadeMp3 audio = makeToneMp3(tone);
    platform::Mp3Tag tag;
    tag.title = "Chapitre premier: l'\xC3\xA9t\xC3\xA9";
    tag.album = "Bad \xFF byte and a lone \xE2\x82";
    tag.artist = "A. Writer";
    tag.track = 3;
    tag.trackCount = 12;
    tag.source = std::string(64, 'a');
    tag.audioDigest = platform::sha256Hex(audio.bytes);
    writeFile(folder.file("3.mp3"), platform::renderMp3Tag(tag) + audio.bytes);

    // TagLib's own reader of files, as a player would read it.
    TagLib::MPEG::File file(folder.file("3.mp3").c_str(), false);
    ASSERT_TRUE(file.hasID3v2Tag());
    EXPECT_EQ(file.ID3v2Tag()->header()->majorVersion(), 4u);
    EXPECT_EQ(file.ID3v2Tag()->title().to8Bit(true), tag.title);
    EXPECT_EQ(file.ID3v2Tag()->album().to8Bit(true),
              "Bad \xEF\xBF\xBD byte and a lone \xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(file.ID3v2Tag()->track(), 3u);

    const std::optional<platform::TaggedMp3> read = platform::readTaggedMp3(folder.file("3.mp3"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->tag.title, tag.title);
    EXPECT_EQ(read->tag.artist, "A. Writer");
    EXPECT_EQ(read->tag.track, 3);
    EXPECT_EQ(read->tag.trackCount, 12);
    EXPECT_EQ(read->tag.source, tag.source);
    EXPECT_EQ(read->tag.audioDigest, tag.audioDigest);
    EXPECT_EQ(read->audio, audio.bytes);
    // The audio is untouched: it decodes as before and its frames are whole.
    EXPECT_EQ(decodeMp3File(folder.file("3.mp3")).samples, decodeMp3(audio.bytes).samples);
    const platform::Mp3Frames frames = platform::walkMp3Frames(read->audio);
    EXPECT_TRUE(frames.wholeFrames);
    EXPECT_NEAR(frames.seconds(), decodeMp3(audio.bytes).seconds(), 0.1);
    EXPECT_FALSE(
        platform::walkMp3Frames(read->audio.substr(0, read->audio.size() - 7)).wholeFrames);
}

TEST(Mp3Tag, FilesWithoutSuchATagGiveNothing) {
    ScratchDir folder;
    Tone tone;
    tone.kilobitsPerSecond = 64;
    writeFile(folder.file("bare.mp3"), makeToneMp3(tone).bytes);
    writeFile(folder.file("text.mp3"), "ID3 is how this note begins, but it is no tag");
    writeFile(folder.file("empty.mp3"), "");
    std::filesystem::create_directory(folder.path() / "folder.mp3");
    for (const char* name : {"bare.mp3", "text.mp3", "empty.mp3", "folder.mp3", "missing.mp3"})
        EXPECT_FALSE(platform::readTaggedMp3(folder.file(name))) << name;
}

}  // namespace
}  // namespace sorrelin::test
