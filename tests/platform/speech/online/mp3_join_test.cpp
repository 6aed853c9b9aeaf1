#include "platform/speech/online/mp3_join.h"

#include <gtest/gtest.h>

#include <numeric>

#include "tests/support/mp3_maker.h"
#include "tests/support/mp3_probe.h"

namespace sorrelin::platform {
namespace {

using test::MadeMp3;
using test::Tone;

Tone toneOf(int milliseconds, bool infoFrame, bool id3v2 = false, bool id3v1 = false) {
    Tone made;
    made.milliseconds = milliseconds;
    made.kilobitsPerSecond = infoFrame ? 64 : 32;  // LAME's Info frame needs room
    made.infoFrame = infoFrame;
    made.id3v2 = id3v2;
    made.id3v1 = id3v1;
    return made;
}

// An APEv2 tag with one item and a footer only, as some taggers append it.
std::string apeTag() {
    auto little32 = [](unsigned value) {
        return std::string{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    };
    const std::string item = little32(5) + little32(0) + std::string("Title\0tone", 11);
    return item + "APETAGEX" + little32(2000) + little32(static_cast<unsigned>(item.size()) + 32) +
           little32(1) + little32(0) + std::string(8, '\0');
}

struct JoinCase {
    const char* name;
    std::vector<Tone> parts;
    std::string tail;  // appended to every part, after its own tags
};

class Mp3JoinTest : public testing::TestWithParam<JoinCase> {};

TEST_P(Mp3JoinTest, JoinedFramesDecodeToTheSumOfTheParts) {
    Mp3Joiner joiner;
    long long frameSamples = 0;
    long long frames = 0;
    for (const Tone& tone : GetParam().parts) {
        const MadeMp3 part = test::makeToneMp3(tone);
        ASSERT_EQ(joiner.append(part.bytes + GetParam().tail), Mp3Joiner::Result::Appended);
        frameSamples += part.frameSamples();
        frames += part.audioFrames;
    }
    EXPECT_EQ(static_cast<long long>(joiner.frames()), frames);
    const std::string joined = joiner.take();

    const test::Mp3Audio audio = test::decodeMp3(joined);
    EXPECT_EQ(audio.samples, frameSamples);
    EXPECT_EQ(audio.sampleRate, 24000);
    // Nothing of the parts' tags and Info frames is left: their counts and seek tables would
    // describe one part, not the whole.
    EXPECT_EQ(static_cast<unsigned char>(joined[0]), 0xFF);
    for (const char* marker : {"ID3", "Info", "Xing", "TAG", "APETAGEX"})
        EXPECT_EQ(joined.find(marker), std::string::npos) << marker;
    EXPECT_TRUE(joiner.take().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mp3JoinTest,
    testing::Values(
        JoinCase{"PlainFrames", {toneOf(300, false), toneOf(700, false), toneOf(120, false)}, ""},
        JoinCase{"InfoFramesDropped", {toneOf(400, true), toneOf(900, true)}, ""},
        JoinCase{
            "Id3TagsDropped", {toneOf(400, true, true, true), toneOf(250, true, true, true)}, ""},
        JoinCase{"MixedBitRates", {toneOf(500, false), toneOf(500, true, true)}, ""},
        JoinCase{"ApeTagDropped", {toneOf(300, false), toneOf(300, false)}, apeTag()}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string file;
};

std::vector<RefusedCase> refusedCases() {
    const std::string mp3 = test::makeToneMp3(toneOf(400, true, true)).bytes;
    return {
        {"WebPage", "<!DOCTYPE html><html><body>Sign in</body></html>"},
        {"Empty", ""},
        {"TagWithoutAudio", test::id3v2Tag("nothing")},
        {"CutShort", mp3.substr(0, mp3.size() - 10)},
        {"TrailingJunk", mp3 + "not audio at all"},
        {"TagSizeBeyondTheFile", "ID3\x03" + std::string(2, '\0') + "\x7F\x7F\x7F\x7F" + "abc"},
    };
}

TEST(Mp3JoinRefused, DataThatIsNotMp3AudioAddsNothing) {
    for (const RefusedCase& refused : refusedCases()) {
        Mp3Joiner joiner;
        ASSERT_EQ(joiner.append(test::makeToneMp3(toneOf(200, false)).bytes),
                  Mp3Joiner::Result::Appended);
        const std::size_t frames = joiner.frames();
        EXPECT_EQ(joiner.append(refused.file), Mp3Joiner::Result::NotMp3) << refused.name;
        EXPECT_EQ(joiner.frames(), frames) << refused.name;
    }
}

TEST(Mp3JoinRefused, PartsOfAnotherFormatAreNotJoined) {
    Mp3Joiner joiner;
    ASSERT_EQ(joiner.append(test::makeToneMp3(toneOf(300, false)).bytes),
              Mp3Joiner::Result::Appended);
    const std::string before = joiner.take();
    Tone stereo;
    stereo.sampleRate = 44100;
    stereo.channels = 2;
    stereo.kilobitsPerSecond = 128;
    EXPECT_EQ(joiner.append(test::makeToneMp3(stereo).bytes), Mp3Joiner::Result::FormatDiffers);
    EXPECT_TRUE(joiner.take().empty());
    EXPECT_EQ(test::decodeMp3(before).sampleRate, 24000);
}

}  // namespace
}  // namespace sorrelin::platform
