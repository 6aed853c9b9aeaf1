#include "platform/speech/offline/mp3_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/mp3_probe.h"

namespace sorrelin::test {
namespace {

using platform::Mp3Encoder;

constexpr int kRate = 22050;

std::vector<short> tone(double seconds) {
    std::vector<short> samples(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(8000 * std::sin(2 * std::numbers::pi * 440 * i / kRate));
    return samples;
}

void append(std::string& file, std::span<const unsigned char> bytes) {
    file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Encodes `blocks` as a program would write them: the stream, then the tag frame over its
// first frame.
std::string encodeFile(const std::vector<std::vector<short>>& blocks) {
    Mp3Encoder encoder(kRate);
    std::string file;
    for (const auto& block : blocks) append(file, encoder.encode(block));
    append(file, encoder.finish());
    const auto tag = encoder.tagFrame();
    EXPECT_LE(tag.size(), file.size());
    file.replace(0, tag.size(), reinterpret_cast<const char*>(tag.data()), tag.size());
    return file;
}

// The byte length of the MPEG audio frame whose header starts at `at`, or 0 when none does.
std::size_t frameLength(const std::string& file, std::size_t at) {
    if (at + 4 > file.size()) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(file[at + i]); };
    if (byte(0) != 0xff || (byte(1) & 0xe0) != 0xe0 || ((byte(1) >> 1) & 3) != 1) return 0;
    const bool mpeg1 = ((byte(1) >> 3) & 3) == 3;
    static const int kbpsMpeg1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                    112, 128, 160, 192, 224, 256, 320};
    static const int kbpsMpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[4][3] = {
        {11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};
    const int bitrateIndex = byte(2) >> 4;
    const int rateIndex = (byte(2) >> 2) & 3;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
    const int kbps = (mpeg1 ? kbpsMpeg1 : kbpsMpeg2)[bitrateIndex];
    const int rate = rates[(byte(1) >> 3) & 3][rateIndex];
    const int padding = (byte(2) >> 1) & 1;
    return static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * kbps / rate + padding);
}

std::size_t countFrames(const std::string& file) {
    std::size_t frames = 0;
    for (std::size_t at = 0, length; (length = frameLength(file, at)) != 0; at += length) ++frames;
    return frames;
}

TEST(Mp3Encoder, MonoSpeechRateAudioOfTheLengthGiven) {
    struct Case {
        const char* name;
        std::vector<std::vector<short>> blocks;
        double seconds;
    };
    const Case cases[] = {
        {"one second in small blocks",
         [] {
             const std::vector<short> all = tone(1.0);
             std::vector<std::vector<short>> blocks;
             for (std::size_t at = 0; at < all.size(); at += 1000)
                 blocks.emplace_back(all.begin() + at,
                                     all.begin() + std::min(all.size(), at + 1000));
             return blocks;
         }(),
         1.0},
        {"five seconds in one block, longer than LAME takes at once", {tone(5.0)}, 5.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mp3Audio audio = decodeMp3(encodeFile(c.blocks));
        EXPECT_EQ(audio.channels, 1);
        EXPECT_EQ(audio.sampleRate, kRate);
        EXPECT_NEAR(audio.seconds(), c.seconds, 0.1);
    }
}

TEST(Mp3Encoder, AStreamWithoutSamplesIsAShortSilenceNotAnEmptyFile) {
    const std::string file = encodeFile({{}});
    ASSERT_FALSE(file.empty());
    const Mp3Audio audio = decodeMp3(file);
    EXPECT_EQ(audio.channels, 1);
    EXPECT_GT(audio.samples, 0);
    EXPECT_LT(audio.seconds(), 0.5);
}

TEST(Mp3Encoder, TheTagFrameReplacesTheFirstFrameAndCountsTheAudioFrames) {
    const std::string file = encodeFile({tone(3.0)});
    const std::size_t first = frameLength(file, 0);
    ASSERT_GT(first, 0u);
    const std::size_t xing = file.find("Xing");
    ASSERT_LT(xing, first) << "no Xing tag in the first frame";
    const auto byte = [&](std::size_t i) { return std::uint32_t(std::uint8_t(file[i])); };
    const std::uint32_t flags =
        byte(xing + 4) << 24 | byte(xing + 5) << 16 | byte(xing + 6) << 8 | byte(xing + 7);
    ASSERT_TRUE(flags & 1) << "the tag holds no frame count";
    const std::uint32_t frames =
        byte(xing + 8) << 24 | byte(xing + 9) << 16 | byte(xing + 10) << 8 | byte(xing + 11);
    // Every byte of the file is a frame, and the tag counts all but itself.
    EXPECT_EQ(frames + 1, countFrames(file));
}

TEST(Mp3Encoder, CommandLineOptionsNameTheSameSettings) {
    EXPECT_EQ(Mp3Encoder::lameCommandLineOptions(22050),
              "-m m -V 7 -q 7 --resample 22.05 --noreplaygain");
    EXPECT_EQ(Mp3Encoder::lameCommandLineOptions(16000),
              "-m m -V 7 -q 7 --resample 16 --noreplaygain");
}

}  // namespace
}  // namespace sorrelin::test
