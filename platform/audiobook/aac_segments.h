#pragma once
// The book's audio encoded in segments, several at once, giving the same stream of packets as
// one encoder would up to the encoder's own rounding: each segment's encoder starts a few
// frames early and reads a few frames on, so every packet it keeps was made from the real
// signal on both sides, and the packets line up on one grid of 1024-sample frames.

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace sorrelin::platform {

struct EncoderDeleter {
    void operator()(AVCodecContext* encoder) const { avcodec_free_context(&encoder); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Encoder = std::unique_ptr<AVCodecContext, EncoderDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// FFmpeg's AAC encoder for mono audio at `sampleRate` and `bitRate`, in its fast search, with
// the decoder's set-up kept for the container's header. Throws ServiceError.
Encoder openAacEncoder(int sampleRate, int bitRate);

// Frames the encoder reads before and after the frames whose packets a segment keeps.
inline constexpr std::int64_t kLeadFrames = 2;
inline constexpr std::int64_t kTrailFrames = 3;

struct Segment {
    // Samples from global sample `firstSample` on.
    std::vector<float> samples;
    std::int64_t firstSample = 0;
    // The packets kept: those whose presentation time (in samples) is in [keepFrom, keepTo).
    std::int64_t keepFrom = 0;
    std::int64_t keepTo = 0;
    // The last segment: the encoder is drained and keeps every packet from keepFrom on.
    bool last = false;
};

// The AAC packets of `segment`, in order, timed in samples on the book's timeline (the
// encoder's priming frame is at -1024). Throws ServiceError when the encoder fails.
std::vector<Packet> encodeSegment(const Segment& segment, int sampleRate, int bitRate);

}  // namespace sorrelin::platform
