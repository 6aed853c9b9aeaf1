// The audiobook file: FFmpeg's MP4 muxer in its iPod flavour (the one Apple's players and most
// audiobook apps expect of ".m4b"), fed by FFmpeg's own AAC encoder. Chapter marks go in both
// forms players read: a QuickTime chapter track and a Nero "chpl" list.

#include "platform/audiobook/m4b_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/audiobook/atomic_avio.h"
#include "platform/audiobook/chapter_decoder.h"
#include "platform/audiobook/ffmpeg_error.h"
#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The Nero chapter list keeps at most 255 bytes of a title; cut it there at a character's
// start, never inside a UTF-8 sequence.
constexpr std::size_t kMaxChapterTitleBytes = 255;

std::string shortenedTitle(const std::string& title) {
    if (title.size() <= kMaxChapterTitleBytes) return title;
    std::size_t end = kMaxChapterTitleBytes;
    while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
    return title.substr(0, end);
}

struct MuxerDeleter {
    void operator()(AVFormatContext* muxer) const { avformat_free_context(muxer); }
};
struct EncoderDeleter {
    void operator()(AVCodecContext* encoder) const { avcodec_free_context(&encoder); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// Everything of one book being written: the encoder, the muxer over the atomic file, and the
// samples waiting to fill the encoder's next frame.
class BookWriter {
public:
    BookWriter(const std::string& outputFile, int sampleRate, const AudiobookTags& tags)
        : outputFile_(outputFile), sampleRate_(sampleRate), file_(outputFile), avio_(file_) {
        openEncoder();
        openMuxer(tags);
    }

    void add(const float* samples, std::size_t count) {
        pending_.insert(pending_.end(), samples, samples + count);
        const auto frameSize = static_cast<std::size_t>(encoder_->frame_size);
        std::size_t used = 0;
        while (pending_.size() - used >= frameSize) {
            encode(pending_.data() + used, frameSize);
            used += frameSize;
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
    }

    void finish(const std::vector<AudiobookChapter>& chapters,
                const std::vector<WrittenChapter>& written) {
        if (!pending_.empty()) encode(pending_.data(), pending_.size());  // a short last frame
        pending_.clear();
        sendToEncoder(nullptr);
        addChapterMarks(chapters, written);
        // Chapters known only now go into the chapter track the muxer writes at the end.
        check(av_write_trailer(muxer_.get()), "finish");
        avio_.flush();
        file_.commit();
    }

private:
    void openEncoder() {
        const AVCodec* aac = avcodec_find_encoder_by_name("aac");
        if (aac == nullptr)
            throw ServiceError("FFmpeg's AAC encoder is missing from this system's libavcodec.");
        encoder_.reset(avcodec_alloc_context3(aac));
        if (!encoder_) throw std::bad_alloc();
        encoder_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        encoder_->sample_rate = sampleRate_;
        encoder_->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        encoder_->bit_rate = kAudiobookBitRate;
        encoder_->time_base = AVRational{1, sampleRate_};
        // MP4 keeps the decoder's set-up in its header, not in the stream.
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        const int result = avcodec_open2(encoder_.get(), aac, nullptr);
        if (result < 0)
            throw ServiceError("FFmpeg's AAC encoder cannot encode mono audio at " +
                               std::to_string(sampleRate_) + " Hz (" + ffmpegErrorText(result) +
                               ").");
    }

    void openMuxer(const AudiobookTags& tags) {
        AVFormatContext* muxer = nullptr;
        if (avformat_alloc_output_context2(&muxer, nullptr, "ipod", nullptr) < 0 || !muxer)
            throw ServiceError("FFmpeg's MP4 muxer is missing from this system's libavformat.");
        muxer_.reset(muxer);
        muxer_->pb = avio_.context();
        muxer_->flags |= AVFMT_FLAG_CUSTOM_IO;

        audio_ = avformat_new_stream(muxer_.get(), nullptr);
        if (audio_ == nullptr) throw std::bad_alloc();
        check(avcodec_parameters_from_context(audio_->codecpar, encoder_.get()), "start");
        audio_->time_base = encoder_->time_base;
        audio_->disposition = AV_DISPOSITION_DEFAULT;

        if (tags.cover) {
            cover_ = avformat_new_stream(muxer_.get(), nullptr);
            if (cover_ == nullptr) throw std::bad_alloc();
            cover_->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
            cover_->codecpar->codec_id = tags.cover->format == CoverImage::Format::Jpeg
                                             ? AV_CODEC_ID_MJPEG
                                             : AV_CODEC_ID_PNG;
            cover_->disposition = AV_DISPOSITION_ATTACHED_PIC;
            // The muxer wants the picture's size.
            const std::optional<PixelSize> size = pixelSizeOf(*tags.cover);
            if (!size)
                throw InvalidInput("The cover picture of " + inQuotes(outputFile_) +
                                   " is damaged: its size cannot be read from it. Give another "
                                   "picture with --cover, or none with --no-cover.");
            cover_->codecpar->width = size->width;
            cover_->codecpar->height = size->height;
        }

        const auto tag = [this](const char* key, const std::string& value) {
            if (!value.empty()) av_dict_set(&muxer_->metadata, key, value.c_str(), 0);
        };
        tag("title", tags.title);
        tag("album", tags.title);
        tag("artist", tags.author);
        tag("album_artist", tags.author);
        tag("date", tags.year);
        tag("genre", "Audiobook");
        tag("media_type", "2");  // iTunes' "stik" kind: audiobook

        AVDictionary* options = nullptr;
        av_dict_set(&options, "brand", "M4B ", 0);
        const int result = avformat_write_header(muxer_.get(), &options);
        av_dict_free(&options);
        check(result, "start");

        if (tags.cover) writeCover(*tags.cover);
    }

    void writeCover(const CoverImage& cover) {
        const std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        if (!packet || av_new_packet(packet.get(), static_cast<int>(cover.bytes.size())) < 0)
            throw std::bad_alloc();
        std::memcpy(packet->data, cover.bytes.data(), cover.bytes.size());
        packet->stream_index = cover_->index;
        packet->flags |= AV_PKT_FLAG_KEY;
        packet->pts = packet->dts = 0;
        check(av_write_frame(muxer_.get(), packet.get()), "write the cover into");
    }

    void encode(const float* samples, std::size_t count) {
        const std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        if (!frame) throw std::bad_alloc();
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = sampleRate_;
        frame->ch_layout = AV_CHANNEL_LAYOUT_MONO;
        frame->nb_samples = static_cast<int>(count);
        if (av_frame_get_buffer(frame.get(), 0) < 0) throw std::bad_alloc();
        std::memcpy(frame->data[0], samples, count * sizeof(float));
        frame->pts = encodedSamples_;
        encodedSamples_ += static_cast<std::int64_t>(count);
        sendToEncoder(frame.get());
    }

    // Hands a frame to the encoder (none: the end) and writes every packet it gives back.
    void sendToEncoder(const AVFrame* frame) {
        int result = avcodec_send_frame(encoder_.get(), frame);
        if (result < 0)
            throw ServiceError("FFmpeg's AAC encoder failed: " + ffmpegErrorText(result) + ".");
        const std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        if (!packet) throw std::bad_alloc();
        while ((result = avcodec_receive_packet(encoder_.get(), packet.get())) >= 0) {
            av_packet_rescale_ts(packet.get(), encoder_->time_base, audio_->time_base);
            packet->stream_index = audio_->index;
            const int written = av_write_frame(muxer_.get(), packet.get());
            av_packet_unref(packet.get());
            check(written, "write");
        }
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF)
            throw ServiceError("FFmpeg's AAC encoder failed: " + ffmpegErrorText(result) + ".");
    }

    void addChapterMarks(const std::vector<AudiobookChapter>& chapters,
                         const std::vector<WrittenChapter>& written) {
        const std::size_t count = written.size();
        auto** marks = static_cast<AVChapter**>(av_calloc(count, sizeof(AVChapter*)));
        if (marks == nullptr) throw std::bad_alloc();
        muxer_->chapters = marks;
        for (std::size_t k = 0; k < count; ++k) {
            auto* mark = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
            if (mark == nullptr) throw std::bad_alloc();
            marks[k] = mark;
            muxer_->nb_chapters = static_cast<unsigned>(k + 1);  // freed with the muxer
            mark->id = static_cast<std::int64_t>(k + 1);
            mark->time_base = AVRational{1, sampleRate_};
            mark->start = written[k].startSample;
            mark->end = written[k].startSample + written[k].samples;
            av_dict_set(&mark->metadata, "title", shortenedTitle(chapters[k].title).c_str(), 0);
        }
    }

    // A failed FFmpeg call: the atomic file's own error when a write failed (disk full),
    // else FFmpeg's reason.
    void check(int result, const char* what) {
        if (result >= 0) return;
        avio_.rethrowWriteError();
        throw IoError("Cannot " + std::string(what) + " the audiobook " + inQuotes(outputFile_) +
                      ": " + ffmpegErrorText(result) + ".");
    }

    const std::string& outputFile_;
    int sampleRate_;
    AtomicFile file_;
    AtomicAvio avio_;
    std::unique_ptr<AVCodecContext, EncoderDeleter> encoder_;
    std::unique_ptr<AVFormatContext, MuxerDeleter> muxer_;
    AVStream* audio_ = nullptr;
    AVStream* cover_ = nullptr;
    std::vector<float> pending_;
    std::int64_t encodedSamples_ = 0;
};

}  // namespace

WrittenAudiobook writeM4b(const std::vector<AudiobookChapter>& chapters, const AudiobookTags& tags,
                          const std::string& outputFile, const AudiobookProgress& progress) {
    if (chapters.empty())
        throw InvalidInput("There is no chapter file to put into " + inQuotes(outputFile) + ".");
    silenceFfmpeg();
    // The first chapter is opened before anything is written: its rate is the book's, and a
    // first file that is no MP3 leaves no trace.
    auto decoder = std::make_unique<ChapterDecoder>(chapters.front().audioFile);
    WrittenAudiobook book;
    book.sampleRate = decoder->sampleRate();
    BookWriter writer(outputFile, book.sampleRate, tags);
    const SampleSink sink = [&writer](const float* samples, std::size_t count) {
        writer.add(samples, count);
    };
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        if (k > 0) decoder = std::make_unique<ChapterDecoder>(chapters[k].audioFile);
        WrittenChapter chapter;
        chapter.startSample = book.samples();
        chapter.samples = decoder->decode(book.sampleRate, sink);
        book.chapters.push_back(chapter);
        if (progress) progress(k + 1, chapters.size());
    }
    writer.finish(chapters, book.chapters);
    return book;
}

}  // namespace sorrelin::platform
