#include "platform/speech/online/mp3_join.h"

#include <array>
#include <cstdint>
#include <optional>

namespace sorrelin::platform {

namespace {

struct FrameHeader {
    std::size_t length = 0;
    std::size_t sideInfoLength = 0;
    bool crc = false;
    long sampleRate = 0;
    int channels = 0;
};

uint8_t byteAt(std::string_view data, std::size_t offset) {
    return static_cast<uint8_t>(data[offset]);
}

// Reads the four-byte header of an MPEG audio layer III frame at `offset`. Free-format and
// reserved values are refused: such data is not what any speech service sends.
std::optional<FrameHeader> frameHeaderAt(std::string_view data, std::size_t offset) {
    if (data.size() - offset < 4) return std::nullopt;
    const uint8_t b1 = byteAt(data, offset + 1);
    const uint8_t b2 = byteAt(data, offset + 2);
    const uint8_t b3 = byteAt(data, offset + 3);
    if (byteAt(data, offset) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;
    const int version = (b1 >> 3) & 3;  // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (b1 >> 1) & 3;    // 1: layer III
    const int bitrateIndex = b2 >> 4;
    const int rateIndex = (b2 >> 2) & 3;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;

    static constexpr std::array<int, 15> kMpeg1Kbps = {0,   32,  40,  48,  56,  64,  80, 96,
                                                       112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> kMpeg2Kbps = {0,  8,  16, 24,  32,  40,  48, 56,
                                                       64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<long, 3> kMpeg1Rates = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const long kbps = mpeg1 ? kMpeg1Kbps[bitrateIndex] : kMpeg2Kbps[bitrateIndex];
    const long divisor = mpeg1 ? 1 : version == 2 ? 2 : 4;

    FrameHeader header;
    header.sampleRate = kMpeg1Rates[rateIndex] / divisor;
    header.channels = (b3 >> 6) == 3 ? 1 : 2;
    header.crc = (b1 & 1) == 0;
    const bool padding = (b2 >> 1) & 1;
    header.length = static_cast<std::size_t>((mpeg1 ? 144000 : 72000) * kbps / header.sampleRate) +
                    (padding ? 1 : 0);
    header.sideInfoLength =
        mpeg1 ? (header.channels == 1 ? 17 : 32) : (header.channels == 1 ? 9 : 17);
    return header;
}

// An encoder's Xing/Info (LAME) or VBRI frame: the first frame holds no audio, only the
// stream's frame count, seek table and encoder delay, which would be wrong for the joined
// stream.
bool isInfoFrame(std::string_view frame, const FrameHeader& header) {
    auto tagAt = [&](std::size_t offset, std::string_view tag) {
        return frame.size() >= offset + tag.size() && frame.substr(offset, tag.size()) == tag;
    };
    for (const std::size_t offset : {4 + header.sideInfoLength, 6 + header.sideInfoLength}) {
        if (tagAt(offset, "Xing") || tagAt(offset, "Info")) return true;
    }
    return tagAt(36, "VBRI");
}

// The length of the ID3v2 tag at the start of `data`, or 0.
std::size_t id3v2Length(std::string_view data) {
    if (data.size() < 10 || data.substr(0, 3) != "ID3" || byteAt(data, 3) == 0xFF) return 0;
    std::size_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if (byteAt(data, i) & 0x80) return 0;  // not synchsafe: not a tag
        size = (size << 7) | byteAt(data, i);
    }
    const bool footer = byteAt(data, 5) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

// Whether everything from `offset` on is the tags that players put at the end of a file: an
// APEv2 tag (found from its footer, whose size field counts the items and the footer), an
// ID3v1 tag after it, or both.
bool onlyEndTagsFrom(std::string_view data, std::size_t offset) {
    std::size_t end = data.size();
    if (end - offset >= 128 && data.substr(end - 128, 3) == "TAG") end -= 128;
    if (end - offset >= 32 && data.substr(end - 32, 8) == "APETAGEX") {
        const std::size_t footer = end - 32;
        std::size_t size = 0;
        for (std::size_t i = 4; i-- > 0;) size = (size << 8) | byteAt(data, footer + 12 + i);
        const bool hasHeader = byteAt(data, footer + 23) & 0x80;
        const std::size_t length = size + (hasHeader ? 32 : 0);
        if (length <= end - offset) end -= length;
    }
    return end == offset;
}

}  // namespace

Mp3Joiner::Result Mp3Joiner::append(std::string_view file) {
    std::size_t offset = 0;
    while (std::size_t tag = id3v2Length(file.substr(offset))) {
        if (tag > file.size() - offset) return Result::NotMp3;
        offset += tag;
    }

    std::string audio;
    std::size_t frames = 0;
    bool first = true;
    long sampleRate = sampleRate_;
    int channels = channels_;
    while (offset < file.size()) {
        const std::optional<FrameHeader> header = frameHeaderAt(file, offset);
        if (!header) {
            if (onlyEndTagsFrom(file, offset)) break;
            return Result::NotMp3;
        }
        if (header->length > file.size() - offset) return Result::NotMp3;  // cut short
        const std::string_view frame = file.substr(offset, header->length);
        offset += header->length;
        if (first && isInfoFrame(frame, *header)) {
            first = false;
            continue;
        }
        first = false;
        if (sampleRate == 0) {
            sampleRate = header->sampleRate;
            channels = header->channels;
        } else if (header->sampleRate != sampleRate || header->channels != channels) {
            return Result::FormatDiffers;
        }
        audio.append(frame);
        ++frames;
    }
    if (frames == 0) return Result::NotMp3;

    audio_ += audio;
    frames_ += frames;
    sampleRate_ = sampleRate;
    channels_ = channels;
    return Result::Appended;
}

std::string Mp3Joiner::take() {
    std::string out;
    out.swap(audio_);
    return out;
}

}  // namespace sorrelin::platform
