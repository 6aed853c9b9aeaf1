/*
 * Speaks the chosen chapters of a book into tagged MP3 files, without new speech where a file
 * already holds the right audio. Each tag stores a fingerprint of voice and text and a digest of
 * the audio; a later run compares both, then keeps the file, rewrites it with a new cover, or
 * speaks the chapter again. The work runs through renderInOrder: its first callback prepares a
 * chapter's result, its second passes the outcome to the reporter. Both share the list of
 * positions, which must not change once rendering starts.
 */
#include "pipeline/book_conversion.h"

#include <algorithm>
#include <numeric>

#include "pipeline/letters.h"
#include "pipeline/ordered_rendering.h"
#include "pipeline/pipeline.h"
#include "platform/audio_output.h"
#include "platform/mp3_frames.h"
#include "platform/tags/mp3_tag.h"
#include "platform/tags/sha256.h"

namespace sorrelin {

namespace {

constexpr std::size_t kMaxTitleCodePoints = 100;

// In UTF-8 the second and later bytes of a character have the form 10xxxxxx, so their top two bits
// give 0x80; a lead byte such as 0xC3 gives 0xC0.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Whether the file read as `stored` already holds the audio that `fingerprint` names, whole.
// Only the tag and a digest of the bytes after it are looked at: nothing is decoded.
bool unchanged(const std::optional<platform::TaggedMp3>& stored, const std::string& fingerprint) {
    // The source shows what the audio was made from, the digest that it is still whole: a file cut
    // short keeps its source but fails the digest. The digest comes last, so it is computed only
    // when the rest matches.
    return stored && stored->tag.source == fingerprint && !stored->audio.empty() &&
           stored->tag.audioDigest == platform::sha256Hex(stored->audio);
}

bool sameCover(const std::optional<platform::CoverImage>& a,
               const std::optional<platform::CoverImage>& b) {
    if (!a || !b) return !a && !b;
    return a->format == b->format && a->bytes == b->bytes;
}

}  // namespace

// Description "ab" with text "c" and description "a" with text "bc" hash differently, because the
// lengths 2 and 1 change places. Altering anything hashed here, even the leading line, makes every
// stored chapter count as changed.
std::string sourceFingerprint(const std::string& voiceDescription, const std::string& text) {
    // Lengths in front keep the parts apart: no text can pass for a description.
    return platform::sha256Hex("sorrelin source 1\n" + std::to_string(voiceDescription.size()) +
                               "\n" + voiceDescription + std::to_string(text.size()) + "\n" + text);
}

std::string chapterTitle(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::size_t first = start, last = end;
        while (first < last && isBlank(text[first])) ++first;
        while (last > first && isBlank(text[last - 1])) --last;
        if (first < last) {
            std::size_t cut = first, codePoints = 0;
            while (cut < last && codePoints < kMaxTitleCodePoints) {
                // Steps over one whole character, the lead byte and then its continuation bytes,
                // so the cut never splits one: "é" moves `cut` by 2 and `codePoints` by 1.
                ++cut;
                while (cut < last && isContinuationByte(text[cut])) ++cut;
                ++codePoints;
            }
            return text.substr(first, cut - first);
        }
        // After a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
    }
    return {};
}

void convertBookChapters(const BookConversion& conversion, platform::SpeechClient& speechClient,
                         const ChapterReporter& report) {
    std::vector<std::size_t> positions = conversion.positions;
    if (positions.empty()) {
        positions.resize(conversion.chapters.size());
        std::iota(positions.begin(), positions.end(), std::size_t{0});
    }
    const std::string voice = speechClient.voiceDescription(conversion.language);
    // Counts the whole book even when only some positions are asked for, so chapters from separate
    // partial runs carry the same count and checkOneConversion can accept them together.
    const int trackCount = static_cast<int>(conversion.chapters.size());

    renderInOrder(
        positions.size(), speechClient.chaptersAtOnce(), conversion.cancel,
        [&](std::size_t index, const platform::CancelToken& stop) {
            // `index` counts within the request, `position` within the book: with positions {4,
            // 7}, index 1 is position 7, tagged as track 8. at() throws for a position beyond the
            // book.
            const std::size_t position = positions[index];
            const std::string& text = conversion.chapters.at(position);
            RenderedChapter rendered;
            if (!hasLetter(text)) {
                rendered.outcome = static_cast<int>(ChapterOutcome::NoLetters);
                return rendered;
            }
            const std::string path = audioFilePath(conversion.outputFolder, position);
            const std::string fingerprint = sourceFingerprint(voice, text);
            const std::optional<platform::TaggedMp3> stored = platform::readTaggedMp3(path);
            // `force` only rules out reuse; the stored file is read regardless, as its cover may
            // be needed below.
            if (!conversion.force && unchanged(stored, fingerprint)) {
                rendered.outcome = static_cast<int>(ChapterOutcome::Kept);
                if (conversion.keepCovers || sameCover(stored->tag.frontCover, conversion.cover))
                    return rendered;
                // Only the cover changed: the same audio behind a new tag.
                platform::Mp3Tag tag = stored->tag;
                // The copied tag keeps its source and digest, and the audio stays the same, so the
                // next run still recognises the file.
                tag.frontCover = conversion.cover;
                auto file = std::make_unique<platform::AtomicFile>(path);
                file->write(platform::renderMp3Tag(tag));
                file->write(stored->audio);
                rendered.file = std::move(file);
                return rendered;
            }
            const auto request = speechClient.buildRequest(text, conversion.language);
            // Opened first: a folder that cannot be written fails before any speech is made.
            auto file = std::make_unique<platform::AtomicFile>(path);
            // The audio is gathered in memory, as its digest goes into the tag in front of it.
            platform::MemoryAudioOutput audio(path);
            request->speakInto(audio, &stop);

            platform::Mp3Tag tag;
            tag.title = chapterTitle(text);
            tag.album = conversion.album;
            tag.artist = conversion.artist;
            tag.track = static_cast<int>(position) + 1;
            tag.trackCount = trackCount;
            tag.source = fingerprint;
            // The digest must cover exactly the bytes written behind the tag, since unchanged()
            // hashes that part when it is read back.
            tag.audioDigest = platform::sha256Hex(audio.bytes());
            // With keepCovers, a chapter spoken again takes over its old file's cover, and one
            // without a readable old file gets none; conversion.cover is not used.
            if (!conversion.keepCovers)
                tag.frontCover = conversion.cover;
            else if (stored)
                tag.frontCover = stored->tag.frontCover;
            file->write(platform::renderMp3Tag(tag));
            file->write(audio.bytes());
            rendered.file = std::move(file);
            rendered.outcome = static_cast<int>(ChapterOutcome::Spoken);
            rendered.audioSeconds = platform::walkMp3Frames(audio.bytes()).seconds();
            return rendered;
        },
        [&](std::size_t index, const RenderedChapter& rendered) {
            // The reporter may be empty. It gets the position in the book, counted from 0, not the
            // index within the request.
            if (report)
                report({positions[index], static_cast<ChapterOutcome>(rendered.outcome),
                        rendered.audioSeconds});
        });
}

}  // namespace sorrelin
