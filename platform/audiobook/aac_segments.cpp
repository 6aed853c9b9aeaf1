#include "platform/audiobook/aac_segments.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include <cstring>
#include <new>
#include <string>

#include "platform/audiobook/ffmpeg_error.h"
#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

ServiceError encoderFailed(int code) {
    return ServiceError("FFmpeg's AAC encoder failed: " + ffmpegErrorText(code) + ".");
}

// Hands `count` samples (none: the end) to the encoder and takes every packet it gives back.
void encode(AVCodecContext& encoder, const float* samples, std::size_t count, std::int64_t pts,
            std::vector<Packet>& packets) {
    int result = 0;
    if (samples == nullptr) {
        result = avcodec_send_frame(&encoder, nullptr);
    } else {
        const std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        if (!frame) throw std::bad_alloc();
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = encoder.sample_rate;
        frame->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        frame->nb_samples = static_cast<int>(count);
        if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
        std::memcpy(frame->data[0], samples, count * sizeof(float));
        frame->pts = pts;
        result = avcodec_send_frame(&encoder, frame.get());
    }
    if (result < 0) throw encoderFailed(result);
    for (;;) {
        Packet packet(av_packet_alloc());
        if (!packet) throw std::bad_alloc();
        result = avcodec_receive_packet(&encoder, packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
        if (result < 0) throw encoderFailed(result);
        packets.push_back(std::move(packet));
    }
}

}  // namespace

Encoder openAacEncoder(int sampleRate, int bitRate) {
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (aac == nullptr)
        throw ServiceError("FFmpeg's AAC encoder is missing from this system's libavcodec.");
    Encoder encoder(avcodec_alloc_context3(aac));
    if (!encoder) throw std::bad_alloc();
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = sampleRate;
    encoder->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    encoder->bit_rate = bitRate;
    encoder->time_base = AVRational{1, sampleRate};
    // MP4 keeps the decoder's set-up in its header, not in the stream.
    encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // The fast search: about three and a half times the speed of the default two-loop search,
    // and for one voice at this rate the difference is hard to hear.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "aac_coder", "fast", 0);
    const int result = avcodec_open2(encoder.get(), aac, &options);
    av_dict_free(&options);
    if (result < 0)
        throw ServiceError("FFmpeg's AAC encoder cannot encode mono audio at " +
                           std::to_string(sampleRate) + " Hz (" + ffmpegErrorText(result) + ").");
    return encoder;
}

std::vector<Packet> encodeSegment(const Segment& segment, int sampleRate, int bitRate) {
    const Encoder encoder = openAacEncoder(sampleRate, bitRate);
    const auto frameSize = static_cast<std::size_t>(encoder->frame_size);
    std::vector<Packet> made;
    for (std::size_t at = 0; at < segment.samples.size(); at += frameSize) {
        const std::size_t count = std::min(frameSize, segment.samples.size() - at);
        encode(*encoder, segment.samples.data() + at, count,
               segment.firstSample + static_cast<std::int64_t>(at), made);
    }
    if (segment.last) encode(*encoder, nullptr, 0, 0, made);

    std::vector<Packet> kept;
    for (Packet& packet : made) {
        if (packet->pts < segment.keepFrom || (!segment.last && packet->pts >= segment.keepTo))
            continue;
        packet->dts = packet->pts;
        kept.push_back(std::move(packet));
    }
    // Every frame of the segment must be there, one after another: a gap or an overlap would
    // be heard, and would move every chapter mark after it.
    std::int64_t expected = segment.keepFrom;
    for (const Packet& packet : kept) {
        if (packet->pts != expected)
            throw ServiceError("FFmpeg's AAC encoder gave a packet at sample " +
                               std::to_string(packet->pts) + " where sample " +
                               std::to_string(expected) + " was due.");
        expected += static_cast<std::int64_t>(frameSize);
    }
    if (!segment.last && expected != segment.keepTo)
        throw ServiceError("FFmpeg's AAC encoder stopped at sample " + std::to_string(expected) +
                           " of a segment that ends at sample " + std::to_string(segment.keepTo) +
                           ".");
    return kept;
}

}  // namespace sorrelin::platform
