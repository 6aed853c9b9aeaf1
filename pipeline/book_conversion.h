#pragma once
// The terminal tool's conversion: the window's, plus a tag in every MP3 (title, album, artist,
// track, and a fingerprint of what the audio was made from), so that a chapter whose file is
// still the one its text and voice would give is kept rather than spoken again; a choice of
// chapters; and a way to cancel.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/cancellation.h"
#include "platform/cover_image.h"
#include "platform/speech/speech_client.h"

namespace sorrelin {

struct BookConversion {
    std::vector<std::string> chapters;  // every chapter of the edit file, in order
    std::string outputFolder;
    std::string language;
    // The positions (from 0, increasing) to deal with; every position when empty.
    std::vector<std::size_t> positions;
    // Speak every chosen chapter, even one whose file is unchanged.
    bool force = false;
    std::string album;   // the tag's album
    std::string artist;  // the tag's artist; may be empty
    // The front cover (APIC) of every file. With keepCovers, none was chosen: a file spoken
    // again keeps the cover its earlier version had, and a kept file is left as it is.
    // Otherwise every file gets `cover` (none when unset), and a kept file whose cover differs
    // gets the new tag in front of its very audio, without being spoken again.
    bool keepCovers = true;
    std::optional<platform::CoverImage> cover;
    // Ends the conversion with Cancelled soon after it is requested.
    const platform::CancelToken* cancel = nullptr;
};

enum class ChapterOutcome {
    Spoken,     // spoken into its file now
    Kept,       // its file already held this very audio (its cover may have been replaced)
    NoLetters,  // nothing to speak: no file
};

struct ChapterReport {
    std::size_t position = 0;  // from 0
    ChapterOutcome outcome = ChapterOutcome::Spoken;
    double audioSeconds = 0;  // of the audio spoken now
};

// Called in chapter order, on the caller's thread, once each chosen position is done.
using ChapterReporter = std::function<void(const ChapterReport&)>;

// The SHA-256, in hexadecimal, of everything the audio of `text` depends on: the engine's
// voice description (SpeechClient::voiceDescription) and the text as it is spoken.
std::string sourceFingerprint(const std::string& voiceDescription, const std::string& text);

// The tag's title for a chapter: its first line holding anything but white space, at most 100
// characters (Unicode code points).
std::string chapterTitle(const std::string& text);

// Converts the chosen chapters as audioConvert does (files committed in order, the first error
// unchanged), tagging each file, and keeping a file whose fingerprint and audio are unchanged
// unless `force` is set. A file without a readable tag, with another fingerprint or with
// damaged audio counts as changed and is replaced.
void convertBookChapters(const BookConversion& conversion, platform::SpeechClient& speechClient,
                         const ChapterReporter& report);

}  // namespace sorrelin
