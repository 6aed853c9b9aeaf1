/*
 * Reads and writes the front-cover picture frame of an ID3v2 tag. Reading goes by the picture's
 * bytes, not by the MIME type the frame declares, and passes over unusable pictures until one
 * qualifies.
 */
#include "platform/tags/front_cover.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>

#include <memory>
#include <string>

namespace sorrelin::platform {

std::optional<CoverImage> frontCoverOf(TagLib::ID3v2::Tag& tag) {
    for (TagLib::ID3v2::Frame* frame : tag.frameList("APIC")) {
        // The list holds base-class pointers, and the cast gives null for a frame TagLib holds as
        // another class.
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture == nullptr ||
            picture->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            continue;
        const TagLib::ByteVector data = picture->picture();
        CoverImage cover;
        cover.bytes.assign(data.data(), data.size());
        const std::optional<CoverImage::Format> format = coverFormatOf(cover.bytes);
        if (!format) continue;
        cover.format = *format;
        if (!pixelSizeOf(cover)) continue;
        return cover;
    }
    return std::nullopt;
}

void addFrontCover(TagLib::ID3v2::Tag& tag, const CoverImage& cover) {
    auto picture = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setMimeType(std::string(cover.mimeType()));
    picture->setPicture(
        TagLib::ByteVector(cover.bytes.data(), static_cast<unsigned int>(cover.bytes.size())));
    // The tag takes ownership of the frame, so the pointer is released only here; an exception
    // earlier still frees it.
    tag.addFrame(picture.release());
}

}  // namespace sorrelin::platform
