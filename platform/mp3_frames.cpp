/*
 * Steps through an MP3 stream from header to header to count its frames and samples, decoding no
 * audio. walkMp3Frames has mp3FrameHeaderAt parse the header at the current offset, adds its
 * samples and jumps ahead by the computed length, so a wrong length would misplace the next
 * header. isMp3InfoFrame keeps a leading encoder frame out of the counts.
 */
#include "platform/mp3_frames.h"

#include <array>
#include <cstdint>

namespace sorrelin::platform {

namespace {

std::uint8_t at(std::string_view data, std::size_t offset) {
    return static_cast<std::uint8_t>(data[offset]);
}

}  // namespace

std::optional<Mp3FrameHeader> mp3FrameHeaderAt(std::string_view data, std::size_t offset) {
    // offset must not exceed the size of data, or the unsigned subtraction wraps; the walk's loop
    // condition ensures this.
    if (data.size() - offset < 4) return std::nullopt;
    const std::uint8_t b1 = at(data, offset + 1), b2 = at(data, offset + 2),
                       b3 = at(data, offset + 3);
    if (at(data, offset) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
    const int version = (b1 >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (b1 >> 1) & 3;    // 1: layer III
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    // This also keeps both indices inside the tables below and the bitrate above zero, so length
    // is never 0 and the walk moves forward.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                                       112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                                       64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<long, 3> kMpeg1Rates = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const long kbps = mpeg1 ? kMpeg1Kbps[bitrateIndex] : kMpeg2Kbps[bitrateIndex];
    Mp3FrameHeader header;
    header.sampleRate = kMpeg1Rates[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    header.samples = mpeg1 ? 1152 : 576;
    header.channels = (b3 >> 6) == 3 ? 1 : 2;
    // The division rounds down and the padding bit adds a byte: MPEG 1 at 128 kbps and 44100 Hz
    // gives 18432000 / 44100 = 417, or 418 with padding.
    header.length = static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * kbps / header.sampleRate) +
                    ((b2 >> 1) & 1);
    const bool mono = header.channels == 1;
    header.sideInfoLength = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    return header;
}

bool isMp3InfoFrame(std::string_view frame, const Mp3FrameHeader& header) {
    auto tagAt = [&](std::size_t offset, std::string_view tag) {
        return frame.size() >= offset + tag.size() && frame.substr(offset, tag.size()) == tag;
    };
    // The second offset allows for a 2-byte CRC between header and side information.
    for (const std::size_t offset : {4 + header.sideInfoLength, 6 + header.sideInfoLength})
        if (tagAt(offset, "Xing") || tagAt(offset, "Info")) return true;
    return tagAt(36, "VBRI");
}

Mp3Frames walkMp3Frames(std::string_view stream) {
    Mp3Frames result;
    std::size_t offset = 0;
    bool first = true;
    while (offset < stream.size()) {
        const std::optional<Mp3FrameHeader> header = mp3FrameHeaderAt(stream, offset);
        // A cut-off last frame ends the walk here: the counts so far stay, and wholeFrames stays
        // false.
        if (!header || header->length > stream.size() - offset) return result;
        if (result.sampleRate == 0) result.sampleRate = header->sampleRate;
        if (!(first && isMp3InfoFrame(stream.substr(offset, header->length), *header))) {
            ++result.frames;
            result.samples += header->samples;
        }
        first = false;
        offset += header->length;
    }
    // An empty stream leaves first true, so it does not count as whole.
    result.wholeFrames = !first;
    return result;
}

}  // namespace sorrelin::platform
