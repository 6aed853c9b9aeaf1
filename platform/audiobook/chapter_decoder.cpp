/*
 * Turns one chapter MP3 into mono float samples at the rate the caller asks for. The constructor
 * checks the file, opens it and sets up the decoder. decode then passes packets from the demuxer
 * to the decoder, its frames to MonoResampler, and the resampled samples to the sink in order. At
 * the end the decoder must be drained before the resampler, since its last frames still pass
 * through it. decode reads format_ to its end without rewinding, so an object serves for one pass.
 */
#include "platform/audiobook/chapter_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "platform/audiobook/ffmpeg_error.h"
#include "platform/errors.h"
#include "platform/file_names.h"

namespace sorrelin::platform {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// An MP3 frame holds at most 1152 samples. A file that ends more than this many frames before
// the length its Xing or Info header announces was cut short (a copy or download that
// stopped); within it, the encoder's delay and padding account for the difference.
constexpr std::int64_t kCutShortFrames = 3;
constexpr std::int64_t kSamplesPerFrame = 1152;

struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ResamplerDeleter {
    void operator()(SwrContext* resampler) const { swr_free(&resampler); }
};
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Resampler = std::unique_ptr<SwrContext, ResamplerDeleter>;

// Returns the error instead of throwing it, so each caller's own throw shows where its path ends.
// The reason continues the sentence after the colon and brings no full stop.
InvalidInput damaged(const std::string& path, const std::string& why) {
    return InvalidInput("The chapter file " + inQuotes(path) + " is damaged: " + why +
                        ". Speak that chapter again (sorrelin-cli convert), or move the file "
                        "out of the folder if it does not belong to the book.");
}

// Mixes down and resamples what the decoder gives; set up again whenever the decoded format
// changes, which an MP3 stream may do from one frame to the next.
class MonoResampler {
public:
    // The path and the sink are kept as references, so both must outlive this object.
    MonoResampler(const std::string& path, int outputRate, const SampleSink& sink)
        : path_(path), outputRate_(outputRate), sink_(sink) {}
    ~MonoResampler() { av_channel_layout_uninit(&inputLayout_); }
    MonoResampler(const MonoResampler&) = delete;
    MonoResampler& operator=(const MonoResampler&) = delete;

    void push(const AVFrame& frame) {
        if (!matches(frame)) {
            // The old resampler may still hold samples; they must come out before configure
            // replaces it, or the chapter would lose them. On the first frame there is no
            // resampler yet and drain does nothing.
            drain();
            configure(frame);
        }
        convert(const_cast<const std::uint8_t**>(frame.extended_data), frame.nb_samples);
    }

    void drain() {
        if (resampler_) convert(nullptr, 0);
    }

    std::int64_t samples() const { return samples_; }

private:
    bool matches(const AVFrame& frame) const {
        return resampler_ && frame.format == inputFormat_ && frame.sample_rate == inputRate_ &&
               av_channel_layout_compare(&frame.ch_layout, &inputLayout_) == 0;
    }

    void configure(const AVFrame& frame) {
        av_channel_layout_uninit(&inputLayout_);
        if (av_channel_layout_copy(&inputLayout_, &frame.ch_layout) < 0) throw std::bad_alloc();
        inputFormat_ = frame.format;
        inputRate_ = frame.sample_rate;
        // This libswresample takes the layouts as writable pointers; it only reads them.
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* resampler = nullptr;
        const int result = swr_alloc_set_opts2(
            &resampler, &mono, AV_SAMPLE_FMT_FLT, outputRate_, &inputLayout_,
            static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        resampler_.reset(resampler);
        if (result < 0 || swr_init(resampler_.get()) < 0)
            throw damaged(path_, "its " + std::to_string(frame.sample_rate) +
                                     " Hz audio cannot be resampled to the book's " +
                                     std::to_string(outputRate_) + " Hz");
    }

    void convert(const std::uint8_t** input, int count) {
        for (;;) {
            // This is an upper bound that counts samples still held inside, so the output fits the
            // buffer. The sink gets only the samples really made: 1152 at 44,100 Hz become about
            // 576 at 22,050 Hz, though room may be larger.
            const int room = swr_get_out_samples(resampler_.get(), count);
            if (room <= 0) return;
            buffer_.resize(static_cast<std::size_t>(room));
            auto* output = reinterpret_cast<std::uint8_t*>(buffer_.data());
            const int made = swr_convert(resampler_.get(), &output, room, input, count);
            if (made < 0)
                throw damaged(path_,
                              "its audio cannot be resampled (" + ffmpegErrorText(made) + ")");
            if (made > 0) sink_(buffer_.data(), static_cast<std::size_t>(made));
            samples_ += made;
            // Input is taken whole in one call; only draining needs several.
            if (input != nullptr || made == 0) return;
        }
    }

    const std::string& path_;
    int outputRate_;
    const SampleSink& sink_;
    Resampler resampler_;
    // The layout, format and rate resampler_ was set up for. configure changes them together, and
    // matches compares each new frame with them.
    AVChannelLayout inputLayout_{};
    int inputFormat_ = -1;
    int inputRate_ = 0;
    std::vector<float> buffer_;
    std::int64_t samples_ = 0;
};

}  // namespace

ChapterDecoder::ChapterDecoder(std::string path) : path_(std::move(path)) {
    silenceFfmpeg();
    std::error_code error;
    const auto status = std::filesystem::status(pathFromUtf8(path_), error);
    if (!std::filesystem::exists(status))
        throw IoError("The chapter file " + inQuotes(path_) +
                      " is missing. Speak that chapter again (sorrelin-cli convert), or bundle "
                      "the folder as it is now.");
    // status follows symbolic links, so a link to a regular file passes, while a directory or a
    // named pipe is refused before FFmpeg opens it.
    if (!std::filesystem::is_regular_file(status))
        throw IoError("The chapter file " + inQuotes(path_) + " is not a regular file.");

    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const AVInputFormat* mp3 = av_find_input_format("mp3");
    // "file:" in front, so a name with a colon is never taken for another protocol.
    int result = avformat_open_input(&format_, ("file:" + path_).c_str(), mp3, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it has to be
    // freed here on success and failure alike.
    av_dict_free(&options);
    if (result < 0) {
        if (result == AVERROR(EACCES) || result == AVERROR(EIO))
            throw IoError("Cannot read the chapter file " + inQuotes(path_) + ": " +
                          ffmpegErrorText(result) + ".");
        throw damaged(path_, "it holds no MP3 audio (" + ffmpegErrorText(result) + ")");
    }
    result = avformat_find_stream_info(format_, nullptr);
    if (result < 0) {
        // The destructor does not run when the constructor throws, so the failures from here on
        // close the input themselves. A failed avformat_open_input has already freed the context
        // and needs no such step.
        avformat_close_input(&format_);
        throw damaged(path_, "its audio cannot be read (" + ffmpegErrorText(result) + ")");
    }
    const AVCodec* codec = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream_ < 0 || codec == nullptr || format_->streams[stream_]->codecpar->sample_rate <= 0) {
        avformat_close_input(&format_);
        throw damaged(path_, "it holds no MP3 audio");
    }
    decoder_ = avcodec_alloc_context3(codec);
    if (decoder_ == nullptr ||
        avcodec_parameters_to_context(decoder_, format_->streams[stream_]->codecpar) < 0 ||
        avcodec_open2(decoder_, codec, nullptr) < 0) {
        avcodec_free_context(&decoder_);
        avformat_close_input(&format_);
        throw damaged(path_, "its MP3 audio cannot be decoded");
    }
}

ChapterDecoder::~ChapterDecoder() {
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
}

int ChapterDecoder::sampleRate() const { return decoder_->sample_rate; }

std::int64_t ChapterDecoder::decode(int outputRate, const SampleSink& sink) {
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    if (!packet || !frame) throw std::bad_alloc();
    MonoResampler resampler(path_, outputRate, sink);
    // Counted before resampling, to be compared with the length the header announces; the return
    // value counts samples after resampling.
    std::int64_t decodedSamples = 0;

    // Takes out every frame the decoder has ready. EAGAIN means it wants another packet and
    // AVERROR_EOF that it is drained, so both end the loop normally. Emptying it after each packet
    // leaves it able to accept the next one.
    const auto receiveFrames = [&] {
        for (;;) {
            const int result = avcodec_receive_frame(decoder_, frame.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            if (result < 0)
                throw damaged(path_, "a frame cannot be decoded (" + ffmpegErrorText(result) + ")");
            decodedSamples += frame->nb_samples;
            resampler.push(*frame);
            av_frame_unref(frame.get());
        }
    };

    int result = 0;
    while ((result = av_read_frame(format_, packet.get())) >= 0) {
        // An MP3 can carry a cover picture as a second stream; packets of other streams are
        // dropped.
        if (packet->stream_index == stream_) {
            const int sent = avcodec_send_packet(decoder_, packet.get());
            av_packet_unref(packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN))
                throw damaged(path_, "a frame cannot be decoded (" + ffmpegErrorText(sent) + ")");
            receiveFrames();
        } else {
            av_packet_unref(packet.get());
        }
    }
    // Only AVERROR_EOF is a normal end. On any other code decode throws, although the sink may
    // already have received the samples before it.
    if (result != AVERROR_EOF) {
        if (result == AVERROR(EIO))
            throw IoError("Cannot read the chapter file " + inQuotes(path_) + ": " +
                          ffmpegErrorText(result) + ".");
        throw damaged(path_,
                      "its audio cannot be read to the end (" + ffmpegErrorText(result) + ")");
    }
    // A null packet tells the decoder that no more input follows, so it hands out the frames it
    // held back.
    avcodec_send_packet(decoder_, nullptr);
    receiveFrames();
    resampler.drain();

    if (decodedSamples == 0) throw damaged(path_, "it holds no audio");
    const AVStream* stream = format_->streams[stream_];
    // A duration guessed from the bit rate can be far off and would make whole files look cut
    // short, so only one taken from the stream itself is compared.
    if (format_->duration_estimation_method == AVFMT_DURATION_FROM_STREAM &&
        stream->duration != AV_NOPTS_VALUE) {
        // Converted from the stream's time base to samples. Ten seconds at 44,100 Hz are 441,000
        // samples and the allowance is 3 * 1152 = 3456, so 437,544 decoded samples pass and
        // 437,543 are too few.
        const std::int64_t announced =
            av_rescale_q(stream->duration, stream->time_base, AVRational{1, sampleRate()});
        if (decodedSamples + kCutShortFrames * kSamplesPerFrame < announced)
            throw damaged(path_, "it ends after " + std::to_string(decodedSamples / sampleRate()) +
                                     " s of the " + std::to_string(announced / sampleRate()) +
                                     " s its header announces, so it was cut short");
    }
    return resampler.samples();
}

}  // namespace sorrelin::platform
