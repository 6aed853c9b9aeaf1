#pragma once
// One chapter MP3 decoded by FFmpeg, mixed down to mono and resampled to the book's rate.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct AVFormatContext;
struct AVCodecContext;

namespace sorrelin::platform {

// Receives decoded mono samples in order, `count` at a time.
using SampleSink = std::function<void(const float* samples, std::size_t count)>;

class ChapterDecoder {
public:
    // Opens `path` as an MP3 file and nothing else: FFmpeg reads it through its file protocol
    // and MP3 demuxer only, so a file that is in truth a playlist or another container can
    // make it open no other file or address. Throws IoError naming the file when it is missing
    // or unreadable, InvalidInput when it holds no MP3 audio.
    explicit ChapterDecoder(std::string path);
    ~ChapterDecoder();
    ChapterDecoder(const ChapterDecoder&) = delete;
    ChapterDecoder& operator=(const ChapterDecoder&) = delete;

    int sampleRate() const;

    // Decodes the whole file and returns the number of samples given to `sink`, at
    // `outputRate`. Throws InvalidInput naming the file when a frame cannot be decoded, the
    // file ends before the length its header gives, or it holds no audio at all.
    std::int64_t decode(int outputRate, const SampleSink& sink);

private:
    std::string path_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    int stream_ = -1;
};

}  // namespace sorrelin::platform
