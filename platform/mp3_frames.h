#pragma once
// A walk over the frames of an MP3 stream: how long it plays and whether its bytes hold whole
// frames from the first to the last, read from the frame headers alone, without decoding.

#include <cstddef>
#include <string_view>

namespace sorrelin::platform {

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
