// The audiobook file: FFmpeg's MP4 muxer in its iPod flavour (the one Apple's players and most
// audiobook apps expect of ".m4b"), fed by FFmpeg's own AAC encoder, several segments at once.
// Chapter marks go in both forms players read: a QuickTime chapter track and a Nero "chpl" list.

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
#include <deque>
#include <future>
#include <memory>
#include <new>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/audiobook/aac_segments.h"
#include "platform/audiobook/atomic_avio.h"
#include "platform/audiobook/chapter_decoder.h"
#include "platform/audiobook/ffmpeg_error.h"
#include "platform/errors.h"
#include "platform/usable_cores.h"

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

// Frames of 1024 samples per segment that one encoder encodes: about 47 seconds at 22,050 Hz,
// so that a few segments in flight keep memory small and even a short book is spread over the
// encoders.
constexpr std::int64_t kSegmentFrames = 1024;
constexpr std::int64_t kFrameSize = 1024;  // FFmpeg's AAC encoder's frame

// Everything of one book being written: the muxer over the atomic file, the samples waiting to
// fill the next segment, and the segments being encoded.
class BookWriter {
public:
    BookWriter(const std::string& outputFile, int sampleRate, const AudiobookTags& tags,
               unsigned encoders)
        : outputFile_(outputFile),
          sampleRate_(sampleRate),
          encoders_(std::max(1u, encoders)),
          file_(outputFile),
          avio_(file_) {
        openMuxer(tags);
    }

    void add(const float* samples, std::size_t count) {
        pending_.insert(pending_.end(), samples, samples + count);
        // A segment goes out once the samples its encoder reads past its end are there.
        while (pendingEnd() >= (segmentEnd() - 1 + kTrailFrames) * kFrameSize)
            submit(cutSegment(false));
    }

    void finish(const std::vector<AudiobookChapter>& chapters,
                const std::vector<WrittenChapter>& written) {
        submit(cutSegment(true));
        while (!inFlight_.empty()) writeOldest();
        addChapterMarks(chapters, written);
        // Chapters known only now go into the chapter track the muxer writes at the end.
        check(av_write_trailer(muxer_.get()), "finish");
        avio_.flush();
        file_.commit();
    }

private:
    std::int64_t pendingEnd() const {
        return pendingStart_ + static_cast<std::int64_t>(pending_.size());
    }
    std::int64_t segmentEnd() const { return (segment_ + 1) * kSegmentFrames; }

    // The samples of the next segment, with the frames its encoder reads before and after it.
    Segment cutSegment(bool last) {
        const std::int64_t firstFrame = segment_ * kSegmentFrames;
        Segment segment;
        segment.keepFrom = (firstFrame - 1) * kFrameSize;  // the first packet is the priming one
        segment.keepTo = (segmentEnd() - 1) * kFrameSize;
        segment.last = last;
        segment.firstSample =
            std::max<std::int64_t>(0, segment.keepFrom - kLeadFrames * kFrameSize);
        const std::int64_t end =
            last ? pendingEnd() : (segmentEnd() - 1 + kTrailFrames) * kFrameSize;
        segment.samples.assign(pending_.begin() + (segment.firstSample - pendingStart_),
                               pending_.begin() + (end - pendingStart_));
        ++segment_;
        // Keep what the next segment's encoder reads before its own first frame.
        const std::int64_t keepFrom =
            std::max<std::int64_t>(0, (segment_ * kSegmentFrames - 1 - kLeadFrames) * kFrameSize);
        if (!last && keepFrom > pendingStart_) {
            pending_.erase(pending_.begin(), pending_.begin() + (keepFrom - pendingStart_));
            pendingStart_ = keepFrom;
        }
        return segment;
    }

    void submit(Segment segment) {
        while (inFlight_.size() >= encoders_) writeOldest();
        inFlight_.push_back(
            std::async(std::launch::async, [segment = std::move(segment), rate = sampleRate_] {
                return encodeSegment(segment, rate, kAudiobookBitRate);
            }));
    }

    // Segments are written strictly in order; an encoder's error goes up from here.
    void writeOldest() {
        std::vector<Packet> packets = inFlight_.front().get();
        inFlight_.pop_front();
        for (const Packet& packet : packets) {
            packet->stream_index = audio_->index;
            av_packet_rescale_ts(packet.get(), AVRational{1, sampleRate_}, audio_->time_base);
            check(av_write_frame(muxer_.get(), packet.get()), "write");
        }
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
        // Every segment's encoder has the same set-up; one opened here describes them all.
        const Encoder reference = openAacEncoder(sampleRate_, kAudiobookBitRate);
        check(avcodec_parameters_from_context(audio_->codecpar, reference.get()), "start");
        audio_->time_base = AVRational{1, sampleRate_};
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
    unsigned encoders_;
    AtomicFile file_;
    AtomicAvio avio_;
    std::unique_ptr<AVFormatContext, MuxerDeleter> muxer_;
    AVStream* audio_ = nullptr;
    AVStream* cover_ = nullptr;
    std::vector<float> pending_;
    std::int64_t pendingStart_ = 0;  // the global index of pending_'s first sample
    std::int64_t segment_ = 0;       // the next segment to cut
    // Destroyed first: after an error, the encoders still running finish before the
    // temporary file goes.
    std::deque<std::future<std::vector<Packet>>> inFlight_;
};

}  // namespace

unsigned defaultAudiobookEncoders() { return std::min(usableCores(), kMaxAudiobookEncoders); }

WrittenAudiobook writeM4b(const std::vector<AudiobookChapter>& chapters, const AudiobookTags& tags,
                          const std::string& outputFile, const AudiobookProgress& progress,
                          unsigned encoders) {
    if (chapters.empty())
        throw InvalidInput("There is no chapter file to put into " + inQuotes(outputFile) + ".");
    silenceFfmpeg();
    // The first chapter is opened before anything is written: its rate is the book's, and a
    // first file that is no MP3 leaves no trace.
    auto decoder = std::make_unique<ChapterDecoder>(chapters.front().audioFile);
    WrittenAudiobook book;
    book.sampleRate = decoder->sampleRate();
    BookWriter writer(outputFile, book.sampleRate, tags,
                      encoders > 0 ? encoders : defaultAudiobookEncoders());
    const SampleSink sink = [&writer](const float* samples, std::size_t count) {
        writer.add(samples, count);
    };
    for (std::size_t k = 0; k < chapters.size(); ++k) {
        if (k > 0) decoder = std::make_unique<ChapterDecoder>(chapters[k].audioFile);
        WrittenChapter chapter;
        chapter.startSample = book.samples();
        chapter.samples = decoder->decode(book.sampleRate, sink);
        book.chapters.push_back(chapter);
        if (progress) progress(k + 1, chapters.size(), book.seconds());
    }
    writer.finish(chapters, book.chapters);
    return book;
}

}  // namespace sorrelin::platform
