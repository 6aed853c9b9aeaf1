/*
 * Copies an MP3's ID3v2 tag, read through TagLib, into a plain struct. A file that is invalid or
 * has no such tag yields the default struct, so callers see missing data as empty strings and
 * zeros, not as an error.
 */
#include "platform/tags/chapter_tags.h"

#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

#include <charconv>

#include "platform/tags/front_cover.h"

namespace sorrelin::platform {

namespace {

std::string utf8(const TagLib::String& text) { return text.to8Bit(true); }

// A whole number from 1 up, or 0 for anything else.
int positiveNumber(std::string_view text) {
    int value = 0;
    // from_chars skips no leading space, and text left over after the digits fails the end check,
    // so " 7", "7a" and "" all give 0. "-3" parses but fails the check for a positive value.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// "k/N" or "k".
void readTrack(const std::string& track, ChapterTags& tags) {
    const std::size_t slash = track.find('/');
    const std::string_view text(track);
    // Without a slash the count is npos and substr takes the whole text. "3/12" gives 3 and 12,
    // "3/" gives 3 and 0.
    tags.track = positiveNumber(text.substr(0, slash));
    if (slash != std::string::npos) tags.trackCount = positiveNumber(text.substr(slash + 1));
}

}  // namespace

ChapterTags readChapterTags(const std::string& path) {
    ChapterTags tags;
    TagLib::MPEG::File file(path.c_str(), false);
    if (!file.isValid() || !file.hasID3v2Tag()) return tags;
    TagLib::ID3v2::Tag& tag = *file.ID3v2Tag();
    tags.title = utf8(tag.title());
    tags.album = utf8(tag.album());
    tags.artist = utf8(tag.artist());
    if (tag.year() > 0) tags.year = std::to_string(tag.year());
    const TagLib::ID3v2::FrameList track = tag.frameList("TRCK");
    if (!track.isEmpty()) readTrack(utf8(track.front()->toString()), tags);
    tags.frontCover = frontCoverOf(tag);
    return tags;
}

}  // namespace sorrelin::platform
