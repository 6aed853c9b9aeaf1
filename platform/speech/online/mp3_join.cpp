#include "platform/speech/online/mp3_join.h"

#include <cstdint>
#include <optional>

#include "platform/mp3_frames.h"

namespace sorrelin::platform {

namespace {

uint8_t byteAt(std::string_view data, std::size_t offset) {
    return static_cast<uint8_t>(data[offset]);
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
        const std::optional<Mp3FrameHeader> header = mp3FrameHeaderAt(file, offset);
        if (!header) {
            if (onlyEndTagsFrom(file, offset)) break;
            return Result::NotMp3;
        }
        if (header->length > file.size() - offset) return Result::NotMp3;  // cut short
        const std::string_view frame = file.substr(offset, header->length);
        offset += header->length;
        // The first frame may be an encoder's Info frame, whose counts and encoder delay would
        // be wrong for the joined stream.
        if (first && isMp3InfoFrame(frame, *header)) {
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
