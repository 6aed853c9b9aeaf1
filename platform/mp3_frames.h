#pragma once
// The frames of an MP3 stream read from their headers alone, without decoding: one frame's
// header, whether a frame is an encoder's Xing/Info frame, and a walk over a whole stream (how
// long it plays and whether its bytes hold whole frames from the first to the last).

#include <cstddef>
#include <optional>
#include <string_view>

namespace sorrelin::platform {

// The four-byte header of an MPEG audio layer III frame.
struct Mp3FrameHeader {
    std::size_t length = 0;  // of the whole frame, header included
    std::size_t sideInfoLength = 0;
    long sampleRate = 0;
    int channels = 0;
    int samples = 0;  // per channel
};

// The header of the frame at `offset` of `data`; nothing when no layer III frame starts there.
// Free-format and reserved values are no frame: no encoder of speech writes them.
std::optional<Mp3FrameHeader> mp3FrameHeaderAt(std::string_view data, std::size_t offset);

// Whether `frame` is an encoder's Xing/Info (LAME) or VBRI frame, which holds no audio, only
// the stream's frame count, seek table and encoder delay.
bool isMp3InfoFrame(std::string_view frame, const Mp3FrameHeader& header);

struct Mp3Frames {
    std::size_t frames = 0;    // audio frames, an encoder's Xing/Info frame not counted
    long long samples = 0;     // per channel, of those frames
    long sampleRate = 0;       // of the first frame
    bool wholeFrames = false;  // every byte belongs to a frame, the last one complete
    double seconds() const { return sampleRate ? double(samples) / sampleRate : 0; }
};

// The frames of `stream`, which starts at its first frame (after any ID3v2 tag).
Mp3Frames walkMp3Frames(std::string_view stream);

}  // namespace sorrelin::platform
