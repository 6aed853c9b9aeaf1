/*
 * Opens a media file, copies its metadata into a ProbedBook and then decodes the first audio
 * stream to measure its real length. The metadata comes from the container's headers and the
 * stream parameters, while the decoded length comes from counting samples, so a test can compare
 * the two. Decoding comes last because it reads the file's packets through to the end. Each libav
 * object sits in a unique_ptr, so the exceptions thrown on failure release it.
 */
#include "tests/support/m4b_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <memory>
#include <stdexcept>

namespace sorrelin::test {

namespace {

// A time base is the length of one tick in seconds: 1500 ticks of 1/1000 give 1.5.
double seconds(std::int64_t value, AVRational timeBase) { return value * av_q2d(timeBase); }

// Decodes the audio stream to the end, counting samples (the encoder's priming samples are
// dropped by the demuxer's edit list, as a player drops them).
double decodedSeconds(AVFormatContext* format, int streamIndex) {
    const AVStream* stream = format->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    // The libav free functions take the address of a pointer, so each deleter passes the address
    // of its own copy.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        throw std::runtime_error("cannot open the audio decoder");
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                          [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(),
                                                       [](AVFrame* f) { av_frame_free(&f); });
    long long samples = 0;
    const auto drain = [&] {
        // A negative result ends the loop: while packets are being fed it normally means that the
        // decoder wants more input, and after the flush that the stream has ended.
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            // nb_samples counts per channel, so stereo is not counted twice.
            samples += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex) {
            // Draining after each packet matters, because a decoder with unread frames can refuse
            // the next one.
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0)
                throw std::runtime_error("an AAC packet does not decode");
            drain();
        }
        av_packet_unref(packet.get());
    }
    // A null packet tells the decoder that the input is over, so it hands out the frames it still
    // holds.
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    // For example, 88200 samples at 44100 Hz give 2 seconds.
    return static_cast<double>(samples) / decoder->sample_rate;
}

}  // namespace

ProbedBook probeBook(const std::string& path) {
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* opened = nullptr;
    if (avformat_open_input(&opened, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("libavformat cannot open " + path);
    // Ownership starts after a successful open; a failed avformat_open_input leaves nothing to
    // close.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
        opened, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        throw std::runtime_error("libavformat cannot read the streams of " + path);

    ProbedBook book;
    const AVDictionaryEntry* entry = nullptr;
    // Passing the previous entry back continues the search after it, until null ends the loop.
    while ((entry = av_dict_get(format->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        book.tags[entry->key] = entry->value;
    book.majorBrand = book.tags["major_brand"];
    // The container's duration is in microseconds, so 2500000 becomes 2.5.
    book.seconds = seconds(format->duration, AV_TIME_BASE_Q);
    for (unsigned i = 0; i < format->nb_chapters; ++i) {
        const AVChapter* chapter = format->chapters[i];
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        book.chapters.push_back({seconds(chapter->start, chapter->time_base),
                                 seconds(chapter->end, chapter->time_base),
                                 title ? title->value : ""});
    }
    int audio = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        // A cover is stored as a stream of its own, marked by this flag. Its bytes are copied
        // because the format context owns them.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
            book.picture = std::string(reinterpret_cast<const char*>(stream->attached_pic.data),
                                       static_cast<std::size_t>(stream->attached_pic.size));
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && audio < 0) {
            // The first audio stream wins; the test for a negative index passes over later ones.
            audio = static_cast<int>(i);
            book.audioCodec = avcodec_get_name(stream->codecpar->codec_id);
            book.sampleRate = stream->codecpar->sample_rate;
            book.channels = stream->codecpar->ch_layout.nb_channels;
            book.bitRate = stream->codecpar->bit_rate;
        }
    }
    if (audio < 0) throw std::runtime_error("no audio stream in " + path);
    book.decodedSeconds = decodedSeconds(format.get(), audio);
    return book;
}

}  // namespace sorrelin::test
