// The M4B writer on real chapters spoken by the offline voice, read back with libavformat.

#include "platform/audiobook/m4b_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "platform/errors.h"
#include "tests/support/chapter_tagger.h"
#include "tests/support/expect_error.h"
#include "tests/support/m4b_probe.h"
#include "tests/support/mp3_maker.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/spoken_chapters.h"

namespace sorrelin::test {
namespace {

using platform::AudiobookChapter;
using platform::AudiobookTags;
using platform::CoverImage;
using platform::WrittenAudiobook;

// One sample at 22,050 Hz is 0.045 ms; the chapter track keeps milliseconds.
constexpr double kMarkTolerance = 0.0015;
// The last AAC frame is padded up to 1024 samples.
constexpr double kLengthTolerance = 1024.0 / 22050 + 0.001;

// Each test starts from three freshly spoken MP3 chapters in a scratch folder, has writeM4b join
// them into one book there, and checks the result through probeBook. Expected lengths are not
// fixed numbers: they come from decoding the same chapter files with decodeMp3File, so a mark or a
// total is compared with what another decoder heard. The failure tests spoil, remove or leave out
// input and then check the error's words and which files remain. The fixture is built anew for
// each test, so one test may damage its chapters without touching the next.
class M4bWriter : public testing::Test {
protected:
    void SetUp() override {
        // The positions skip 3, so position and index part ways: files[4] is the same chapter as
        // chapters[2].
        files = speakChapters(scratch.path(), {{1, "The first chapter begins the book."},
                                               {2,
                                                "A second chapter, somewhat longer than the "
                                                "first one, follows it here."},
                                               {4, "The fourth chapter ends it."}});
        // A std::map is walked in ascending key order, so the chapters are listed as 1, 2, 4.
        for (const auto& [position, path] : files)
            chapters.push_back({path, "Chapter title " + std::to_string(position)});
    }

    // A test that writes several books uses this one path, so each later write replaces the book
    // before it.
    std::string book() const { return scratch.file("book.m4b"); }

    ScratchDir scratch;
    std::map<int, std::string> files;
    std::vector<AudiobookChapter> chapters;
};

TEST_F(M4bWriter, ChapterMarksStartWhereEachChapterFileBegins) {
    AudiobookTags tags{"A Book of Tests", "Ada Author", "2024", std::nullopt};
    std::vector<std::size_t> progress;
    // The callback must report a total of 3 each time and count finished chapters 1, 2, 3 in
    // order, the last chapter included.
    const WrittenAudiobook written = platform::writeM4b(
        chapters, tags, book(), [&](std::size_t done, std::size_t total, double seconds) {
            EXPECT_EQ(total, 3u);
            EXPECT_GT(seconds, 0);
            progress.push_back(done);
        });
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3}));

    const ProbedBook probed = probeBook(book());
    ASSERT_EQ(probed.chapters.size(), 3u);
    double start = 0;
    // The expected start is the sum of the decoded lengths so far, so a rounding error that grew
    // from chapter to chapter would show in the later marks.
    for (std::size_t k = 0; k < 3; ++k) {
        const ProbedChapter& mark = probed.chapters[k];
        // The chapter's own file, decoded by another decoder (libmpg123), gives its length.
        const double length = decodeMp3File(chapters[k].audioFile).seconds();
        EXPECT_EQ(mark.title, chapters[k].title);
        EXPECT_NEAR(mark.start, start, kMarkTolerance) << k;
        EXPECT_NEAR(mark.end - mark.start, length, kMarkTolerance) << k;
        // One sample at 22,050 Hz lasts about 45 microseconds, so a tolerance of one microsecond
        // demands the exact number of samples, unlike the marks, which are only kept to the
        // millisecond.
        EXPECT_NEAR(double(written.chapters[k].samples) / written.sampleRate, length, 1e-6) << k;
        start += length;
    }
    // The length the file declares and the length that really decodes may each exceed the sum by
    // the padding of the last frame; the count the writer returns carries no such padding.
    EXPECT_NEAR(probed.seconds, start, kLengthTolerance);
    EXPECT_NEAR(probed.decodedSeconds, start, kLengthTolerance);
    EXPECT_NEAR(written.seconds(), start, 1e-6);
}

// A chapter list keeps at most 255 bytes of a title: a longer one is cut at a character's start.
TEST_F(M4bWriter, ALongTitleIsCutBetweenCharacters) {
    std::string accented;
    // 150 characters of two bytes make 300 bytes, over the limit of 255. A cut at 255 would split
    // the 128th character, so 127 whole ones, 254 bytes, are expected.
    for (int k = 0; k < 150; ++k) accented += "\u00e9";  // two bytes each
    chapters[1].title = accented;
    platform::writeM4b(chapters, {}, book());
    const ProbedBook probed = probeBook(book());
    ASSERT_EQ(probed.chapters.size(), 3u);
    EXPECT_EQ(probed.chapters[1].title, accented.substr(0, 254));
    // The neighbouring title is short and must come through unchanged.
    EXPECT_EQ(probed.chapters[0].title, chapters[0].title);
}

TEST_F(M4bWriter, IsMonoAacAtTheChaptersRateWithTheBooksTags) {
    platform::writeM4b(chapters, {"A Book of Tests", "Ada Author", "2024", std::nullopt}, book());
    const ProbedBook probed = probeBook(book());
    EXPECT_EQ(probed.majorBrand, "M4B ");
    EXPECT_EQ(probed.audioCodec, "aac");
    EXPECT_EQ(probed.channels, 1);
    EXPECT_EQ(probed.sampleRate, decodeMp3File(chapters[0].audioFile).sampleRate);
    // The encoder need not hit the nominal rate exactly, so the measured one may lie between 0.7
    // and 1.4 times it.
    EXPECT_GT(probed.bitRate, platform::kAudiobookBitRate * 0.7);
    EXPECT_LT(probed.bitRate, platform::kAudiobookBitRate * 1.4);
    EXPECT_EQ(probed.tags.at("title"), "A Book of Tests");
    // The book's one title is expected under two tags, title and album, since the chapters form a
    // single album.
    EXPECT_EQ(probed.tags.at("album"), "A Book of Tests");
    EXPECT_EQ(probed.tags.at("artist"), "Ada Author");
    EXPECT_EQ(probed.tags.at("date"), "2024");
    EXPECT_EQ(probed.tags.at("genre"), "Audiobook");
    EXPECT_FALSE(probed.picture.has_value());
}

TEST_F(M4bWriter, TheCoverIsTheAttachedPicture) {
    for (const CoverImage& cover : {CoverImage{CoverImage::Format::Jpeg, smallJpeg()},
                                    CoverImage{CoverImage::Format::Png, smallPng()}}) {
        // Author and year are left empty here: a cover does not depend on the other tags.
        platform::writeM4b(chapters, {"Covered", "", "", cover}, book());
        const ProbedBook probed = probeBook(book());
        ASSERT_TRUE(probed.picture.has_value()) << cover.mimeType();
        // The picture must come back byte for byte, so it is stored as given and not encoded
        // again. The three chapters must survive beside it.
        EXPECT_EQ(*probed.picture, cover.bytes) << cover.mimeType();
        EXPECT_EQ(probed.chapters.size(), 3u);
    }
}

TEST_F(M4bWriter, AChapterAtAnotherRateIsResampledAndKeepsItsLength) {
    // The tone differs from the spoken chapters in both rate and channel count, so this one book
    // needs mixing down to mono as well as resampling. It also comes first and has the higher
    // rate, so the test does not tell which of the two settles the book's rate.
    Tone tone;
    tone.milliseconds = 2000;
    tone.sampleRate = 24000;
    tone.channels = 2;
    tone.kilobitsPerSecond = 64;  // room for LAME's Info frame
    writeFile(scratch.file("tone.mp3"), makeToneMp3(tone).bytes);
    const double toneSeconds = decodeMp3File(scratch.file("tone.mp3")).seconds();
    const double spokenSeconds = decodeMp3File(chapters[0].audioFile).seconds();

    const WrittenAudiobook written =
        platform::writeM4b({{scratch.file("tone.mp3"), "Tone"}, chapters[0]}, {}, book());
    EXPECT_EQ(written.sampleRate, 24000);
    const ProbedBook probed = probeBook(book());
    EXPECT_EQ(probed.sampleRate, 24000);
    EXPECT_EQ(probed.channels, 1);
    ASSERT_EQ(probed.chapters.size(), 2u);
    // The second chapter starts where the tone ends, which holds only if the stereo tone is
    // counted once and not once per channel.
    EXPECT_NEAR(probed.chapters[1].start, toneSeconds, kMarkTolerance);
    // Resampling from 22,050 Hz keeps the length to within the resampler's rounding.
    EXPECT_NEAR(probed.chapters[1].end - probed.chapters[1].start, spokenSeconds, 0.002);
}

// Long chapters span several of the segments the encoders share out: the book is the same, byte
// for byte, whether one encoder or several made it, and no sample is lost at a seam.
TEST_F(M4bWriter, AnyNumberOfEncodersWritesTheSameBook) {
    std::vector<AudiobookChapter> longChapters;
    double seconds = 0;
    for (const auto& [name, milliseconds, frequency] :
         {std::tuple{"long1.mp3", 70000, 330.0}, std::tuple{"long2.mp3", 61000, 550.0}}) {
        Tone tone;
        tone.milliseconds = milliseconds;
        tone.frequency = frequency;
        tone.kilobitsPerSecond = 64;
        writeFile(scratch.file(name), makeToneMp3(tone).bytes);
        seconds += decodeMp3File(scratch.file(name)).seconds();
        longChapters.push_back({scratch.file(name), name});
    }
    // A short spoken chapter at another rate ends the list, so the comparison also covers
    // resampling and a chapter far shorter than the tones.
    longChapters.push_back(chapters[0]);
    seconds += decodeMp3File(chapters[0].audioFile).seconds();

    // The empty braces stand for no progress callback; the last argument is the number of
    // encoders. The book made by one encoder is the reference for the others.
    platform::writeM4b(longChapters, {"Long", "", "", std::nullopt}, book(), {}, 1);
    const std::string oneEncoder = readFile(book());
    for (unsigned encoders : {2u, 5u}) {
        platform::writeM4b(longChapters, {"Long", "", "", std::nullopt}, book(), {}, encoders);
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole binary books.
        EXPECT_TRUE(readFile(book()) == oneEncoder) << encoders << " encoders";
    }
    const ProbedBook probed = probeBook(book());
    EXPECT_EQ(probed.sampleRate, 24000);
    EXPECT_NEAR(probed.decodedSeconds, seconds, 1024.0 / 24000 + 0.001);
    ASSERT_EQ(probed.chapters.size(), 3u);
    // Taking the last chapter's own length off the total leaves the length of the two tones, which
    // is where its mark must stand.
    EXPECT_NEAR(probed.chapters[2].start, seconds - decodeMp3File(chapters[0].audioFile).seconds(),
                kMarkTolerance);
}

TEST_F(M4bWriter, ABadChapterFileIsNamedAndNoBookIsLeft) {
    // The intact bytes are kept for the whole test: the cut-short case takes its half from them,
    // and each round restores the file from them.
    const std::string whole = readFile(files[2]);
    struct Case {
        std::string name;
        std::function<void(const std::string&)> spoil;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"not audio",
         [](const std::string& path) { writeFile(path, std::string(5000, 'x')); },
         {"damaged", "no MP3 audio"}},
        {"cut short",
         [&whole](const std::string& path) { writeFile(path, whole.substr(0, whole.size() / 2)); },
         {"damaged", "cut short"}},
        // A playlist in disguise is read as MP3 only: FFmpeg opens nothing it names.
        {"playlist",
         [](const std::string& path) {
             writeFile(path, "#EXTM3U\n#EXTINF:10,\nfile:/etc/passwd\n");
         },
         {"damaged", "no MP3 audio"}},
    };
    for (const Case& bad : cases) {
        // The round before left this file spoiled, so it must be whole again before the earlier
        // book can be written.
        writeFile(files[2], whole);
        platform::writeM4b(chapters, {}, book());  // an earlier book, which must stay
        const std::string earlier = readFile(book());
        bad.spoil(files[2]);
        std::vector<std::string> words = bad.words;
        // Whatever the damage, the message must also give the path of the chapter at fault.
        words.push_back(files[2]);
        EXPECT_TRUE(
            throwsNaming<InvalidInput>([&] { platform::writeM4b(chapters, {}, book()); }, words))
            << bad.name;
        // The full listing shows that a failed write leaves no temporary file either, and the next
        // check that the earlier book kept its bytes.
        EXPECT_EQ(fileNamesIn(scratch.path()),
                  (std::set<std::string>{"1.mp3", "2.mp3", "4.mp3", "book.m4b"}))
            << bad.name;
        EXPECT_EQ(readFile(book()), earlier) << bad.name;
    }
}

TEST_F(M4bWriter, AMissingChapterFileIsNamedAndNoBookIsMade) {
    // The missing chapter is the last of the three, so the two before it are sound. Absence is an
    // IoError, while a file that is there but damaged is an InvalidInput.
    std::filesystem::remove(files[4]);
    EXPECT_TRUE(throwsNaming<IoError>([&] { platform::writeM4b(chapters, {}, book()); },
                                      {files[4], "missing"}));
    EXPECT_EQ(fileNamesIn(scratch.path()), (std::set<std::string>{"1.mp3", "2.mp3"}));
}

TEST_F(M4bWriter, AFolderThatCannotBeWrittenIsNamed) {
    const std::string nowhere = scratch.file("no such folder/book.m4b");
    EXPECT_TRUE(throwsNaming<IoError>([&] { platform::writeM4b(chapters, {}, nowhere); },
                                      {nowhere, "no such folder"}));
    // An empty chapter list is refused as InvalidInput. With no chapter to blame, the message
    // names the book instead.
    EXPECT_TRUE(throwsNaming<InvalidInput>([&] { platform::writeM4b({}, {}, book()); },
                                           {book(), "no chapter"}));
    EXPECT_FALSE(std::filesystem::exists(book()));
}

}  // namespace
}  // namespace sorrelin::test
