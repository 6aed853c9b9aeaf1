#pragma once
// The ID3v2.4 tag the terminal tool puts in front of each chapter's MP3, written and read by
// TagLib. One struct holds every field; one function turns it into the tag's bytes, so that a
// field (a cover picture, say) is added in one place.

#include <optional>
#include <string>

#include "platform/cover_image.h"

namespace sorrelin::platform {

// The user text frame (TXXX) naming what the audio was made from.
inline constexpr const char* kSourceFrame = "SORRELIN_SOURCE";
// The user text frame holding the SHA-256 of the audio bytes after the tag.
inline constexpr const char* kAudioFrame = "SORRELIN_AUDIO";

struct Mp3Tag {
    // UTF-8. A byte that is not part of well-formed UTF-8 becomes U+FFFD on the way into the
    // tag, so no invalid text ever reaches a file. Empty fields are left out.
    std::string title;   // TIT2
    std::string album;   // TALB
    std::string artist;  // TPE1
    int track = 0;       // TRCK "track/trackCount"; left out when 0
    int trackCount = 0;
    std::string source;                    // TXXX SORRELIN_SOURCE
    std::string audioDigest;               // TXXX SORRELIN_AUDIO
    std::optional<CoverImage> frontCover;  // APIC of the front-cover kind
};

// The tag as the bytes that go in front of the audio frames.
std::string renderMp3Tag(const Mp3Tag& tag);

struct TaggedMp3 {
    Mp3Tag tag;
    std::string audio;  // every byte after the tag
};

// The tag at the start of the file at `path` and the bytes after it; nothing when the file
// cannot be read or does not start with an ID3v2 tag that TagLib can read.
std::optional<TaggedMp3> readTaggedMp3(const std::string& path);

// `text` with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string wellFormedUtf8(const std::string& text);

}  // namespace sorrelin::platform
