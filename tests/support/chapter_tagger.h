#pragma once
// Tags a chapter MP3 with TagLib the way sorrelin-cli's conversion tags the files it writes
// (ID3v2.4: title, album, artist, track "k/N", a SORRELIN_SOURCE fingerprint), plus the year
// and front cover a tagger may add.

#include <optional>
#include <string>

namespace sorrelin::test {

struct ChapterTagging {
    std::string title;
    std::string album;
    std::string artist;
    int track = 0;
    int trackCount = 0;
    std::string source = "0123456789abcdef";  // SORRELIN_SOURCE
    unsigned year = 0;                        // 0: none
    std::optional<std::string> frontCoverJpeg;
};

// Throws std::runtime_error when TagLib cannot save the tag.
void tagChapterFile(const std::string& path, const ChapterTagging& tagging);

// A real JPEG picture: a small grey square encoded by libavcodec's MJPEG encoder.
std::string smallJpeg();
// A real PNG picture: a small grey square encoded by libavcodec's PNG encoder.
std::string smallPng();

}  // namespace sorrelin::test
