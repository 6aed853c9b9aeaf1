#include "platform/tags/chapter_tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tstring.h>

#include <charconv>

namespace sorrelin::platform {

namespace {

std::string utf8(const TagLib::String& text) { return text.to8Bit(true); }

// A whole number from 1 up, or 0 for anything else.
int positiveNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// "k/N" or "k".
void readTrack(const std::string& track, ChapterTags& tags) {
    const std::size_t slash = track.find('/');
    const std::string_view text(track);
    tags.track = positiveNumber(text.substr(0, slash));
    if (slash != std::string::npos) tags.trackCount = positiveNumber(text.substr(slash + 1));
}

std::optional<CoverImage> frontCoverOf(TagLib::ID3v2::Tag& tag) {
    for (TagLib::ID3v2::Frame* frame : tag.frameList("APIC")) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture == nullptr ||
            picture->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            continue;
        const TagLib::ByteVector data = picture->picture();
        CoverImage cover;
        cover.bytes.assign(data.data(), data.size());
        // A picture in a format players may not show counts as none.
        const std::optional<CoverImage::Format> format = coverFormatOf(cover.bytes);
        if (!format) continue;
        cover.format = *format;
        if (!pixelSizeOf(cover)) continue;
        return cover;
    }
    return std::nullopt;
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
