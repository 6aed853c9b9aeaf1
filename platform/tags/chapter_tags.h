#pragma once
// What a chapter MP3's ID3v2 tag says about it and its book: the fields sorrelin-cli writes
// (title, album, artist, track "k/N") and the year and front cover a tagger may have added.

#include <optional>
#include <string>

#include "platform/cover_image.h"

namespace sorrelin::platform {

struct ChapterTags {
    std::string title;   // the chapter's first line
    std::string album;   // the book's title
    std::string artist;  // the book's author
    std::string year;
    int track = 0;       // k of "k/N"; 0 when absent
    int trackCount = 0;  // N of "k/N": the conversion's chapter positions; 0 when absent
    std::optional<CoverImage> frontCover;
};

// The tags of the MP3 file at `path`, all in UTF-8. A file without an ID3v2 tag, or whose tag
// cannot be read, gives empty tags: tags only describe the audio, which is checked on its own
// when it is decoded. A front cover that is not a whole JPEG or PNG picture counts as none.
ChapterTags readChapterTags(const std::string& path);

}  // namespace sorrelin::platform
