/*
 * Synthesizes a sine tone, encodes it with LAME and puts optional hand-built ID3 tags around the
 * result. The encoder has to be configured before lame_init_params, then fed, then flushed, and
 * the Info frame can be fetched only after that. The encoded audio stays apart from the tags until
 * the end, so the Info frame can be written at offset 0 of the audio.
 */
#include "tests/support/mp3_maker.h"

#include <lame/lame.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace sorrelin::test {

namespace {

using LameHandle = std::unique_ptr<lame_global_flags, decltype(&lame_close)>;

// LAME reports errors as negative numbers; zero and above are successes or byte counts.
void check(int result, const char* what) {
    if (result < 0) throw std::runtime_error(std::string("LAME failed: ") + what);
}

std::vector<short> sineSamples(const Tone& tone) {
    // Multiplying before dividing keeps lengths under a second: 24000 * 500 / 1000 gives 12000
    // frames, where 500 / 1000 alone would give 0.
    const long frames = static_cast<long>(tone.sampleRate) * tone.milliseconds / 1000;
    std::vector<short> samples(static_cast<std::size_t>(frames) * tone.channels);
    for (long i = 0; i < frames; ++i) {
        const double phase = 2 * std::numbers::pi * tone.frequency * i / tone.sampleRate;
        const auto value = static_cast<short>(8000 * std::sin(phase));
        // Channels are interleaved, so frame 3 of a stereo tone fills samples 6 and 7 with the
        // same value.
        for (int c = 0; c < tone.channels; ++c) samples[i * tone.channels + c] = value;
    }
    return samples;
}

}  // namespace

MadeMp3 makeToneMp3(const Tone& tone) {
    LameHandle lame(lame_init(), &lame_close);
    if (!lame) throw std::runtime_error("LAME failed: lame_init");
    lame_set_in_samplerate(lame.get(), tone.sampleRate);
    lame_set_out_samplerate(lame.get(), tone.sampleRate);
    lame_set_num_channels(lame.get(), tone.channels);
    lame_set_mode(lame.get(), tone.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), tone.kilobitsPerSecond);
    lame_set_bWriteVbrTag(lame.get(), tone.infoFrame ? 1 : 0);
    lame_set_quality(lame.get(), 7);
    check(lame_init_params(lame.get()), "lame_init_params");

    std::vector<short> pcm = sineSamples(tone);
    const int samplesPerChannel = static_cast<int>(pcm.size()) / tone.channels;
    // The flush writes into this buffer too, behind the encoded bytes. The default tone has 12000
    // samples, which gives 15000 + 7200 + 16384 = 38584 bytes.
    std::vector<unsigned char> out(samplesPerChannel * 5 / 4 + 7200 + 16384);
    // The interleaved call expects two channels, so mono goes through the call with separate
    // buffers, with the same data for both sides.
    int written = tone.channels == 1
                      ? lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), samplesPerChannel,
                                           out.data(), static_cast<int>(out.size()))
                      : lame_encode_buffer_interleaved(lame.get(), pcm.data(), samplesPerChannel,
                                                       out.data(), static_cast<int>(out.size()));
    check(written, "lame_encode_buffer");
    const int flushed =
        lame_encode_flush(lame.get(), out.data() + written, static_cast<int>(out.size()) - written);
    check(flushed, "lame_encode_flush");
    std::string audio(reinterpret_cast<const char*>(out.data()),
                      static_cast<std::size_t>(written + flushed));

    // LAME leaves an empty frame at the start for the Info frame, which it can only fill in
    // once it knows the whole stream.
    if (tone.infoFrame) {
        std::vector<unsigned char> info(4096);
        const std::size_t size = lame_get_lametag_frame(lame.get(), info.data(), info.size());
        // LAME returns the size it needs when the buffer is too small, so a size above info.size()
        // means that nothing was copied.
        if (size == 0 || size > info.size() || size > audio.size())
            throw std::runtime_error("LAME failed: lame_get_lametag_frame");
        // Replaces as many bytes as it writes, so the audio frames behind it keep their positions.
        audio.replace(0, size, reinterpret_cast<const char*>(info.data()), size);
    }

    MadeMp3 made;
    made.audioFrames = lame_get_frameNum(lame.get());
    // MPEG-1 Layer III, from 32 kHz up, has 1152 samples per frame; the lower rates have 576. The
    // default 24000 Hz therefore gives 576.
    made.samplesPerFrame = tone.sampleRate >= 32000 ? 1152 : 576;
    if (tone.id3v2)
        made.bytes += id3v2Tag("A tone of " + std::to_string(tone.milliseconds) + " ms");
    made.bytes += audio;
    if (tone.id3v1) made.bytes += id3v1Tag("tone");
    return made;
}

std::string id3v2Tag(const std::string& title) {
    std::string frame = "TIT2";
    const std::string content = std::string(1, '\0') + title;  // encoding 0: ISO-8859-1
    // The size counts the encoding byte: "tone" gives 5. In version 2.3 a frame size is a plain
    // big-endian number, unlike the tag size below.
    const auto size = static_cast<unsigned>(content.size());
    frame += {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    frame += std::string(2, '\0');  // frame flags
    frame += content;
    // Taggers leave padding so that the tag can grow without rewriting the file.
    const std::string body = frame + std::string(64, '\0');
    // Counts the frame and the padding but not the ten-byte header. A body of 200 bytes is written
    // as 0, 0, 1, 72, since 1 * 128 + 72 = 200.
    const auto tagSize = static_cast<unsigned>(body.size());
    std::string tag = "ID3";
    tag += {3, 0, 0};  // version 2.3.0, no flags
    // The tag size is "synchsafe": seven bits per byte, so it never contains a frame sync.
    tag += {char((tagSize >> 21) & 0x7F), char((tagSize >> 14) & 0x7F), char((tagSize >> 7) & 0x7F),
            char(tagSize & 0x7F)};
    return tag + body;
}

std::string id3v1Tag(const std::string& title) {
    // The title field is 30 bytes wide; a longer title would run into the next field. The resize
    // then pads with zeros to the fixed length.
    std::string tag = "TAG" + title.substr(0, 30);
    tag.resize(128, '\0');
    tag[127] = char(12);  // genre
    return tag;
}

}  // namespace sorrelin::test
