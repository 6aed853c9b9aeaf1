#pragma once
// Joins chapter MP3s into one audiobook: AAC in an MP4 container (".m4b"), one chapter mark at
// the exact start of each chapter, the book's title, author and year, and its front cover.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cover_image.h"

namespace sorrelin::platform {

// The target of FFmpeg's AAC encoder: mono at this rate is clear for speech. The encoder
// overshoots it by about a fifth on speech (a ten-hour book comes to about 260 MB).
inline constexpr int kAudiobookBitRate = 48000;

struct AudiobookChapter {
    std::string audioFile;  // an MP3 file
    std::string title;      // the chapter mark's title
};

struct AudiobookTags {
    std::string title;  // empty: left out
    std::string author;
    std::string year;
    std::optional<CoverImage> cover;
};

struct WrittenChapter {
    std::int64_t startSample = 0;  // at the book's sample rate, from the book's first sample
    std::int64_t samples = 0;
};

struct WrittenAudiobook {
    int sampleRate = 0;  // the first chapter's; later chapters at another rate are resampled
    std::vector<WrittenChapter> chapters;
    std::int64_t samples() const {
        return chapters.empty() ? 0 : chapters.back().startSample + chapters.back().samples;
    }
    double seconds() const { return sampleRate ? double(samples()) / sampleRate : 0; }
};

// Called after each chapter is in the book: `done` of `total`, `seconds` of audio so far.
using AudiobookProgress = std::function<void(std::size_t done, std::size_t total, double seconds)>;

// The AAC encoders that run at once by default: one per core the process may use, up to 8.
inline constexpr unsigned kMaxAudiobookEncoders = 8;
unsigned defaultAudiobookEncoders();

// Decodes every chapter in order, mixes it down to mono, encodes it with FFmpeg's AAC encoder
// at kAudiobookBitRate and writes the book to `outputFile`, which appears only once complete.
// Up to `encoders` segments of the audio are encoded at once (0: the default); the file is the
// same, byte for byte, for any number. Throws InvalidInput naming the chapter file when it is
// missing, not MP3 audio, damaged or cut short, and IoError naming the file that cannot be
// read or written; no partial book is left.
WrittenAudiobook writeM4b(const std::vector<AudiobookChapter>& chapters, const AudiobookTags& tags,
                          const std::string& outputFile, const AudiobookProgress& progress = {},
                          unsigned encoders = 0);

}  // namespace sorrelin::platform
