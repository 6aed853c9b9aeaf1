#pragma once
// The front cover in an ID3v2 tag (an APIC frame of the front-cover kind), read and written in
// one place for the terminal tool's tag and for what a bundle reads.

#include <optional>

#include "platform/cover_image.h"

namespace TagLib::ID3v2 {
class Tag;
}

namespace sorrelin::platform {

// The first front cover in `tag` that is a whole JPEG or PNG picture; one that players may not
// show counts as none.
std::optional<CoverImage> frontCoverOf(TagLib::ID3v2::Tag& tag);

// Adds `cover` to `tag` as its front cover.
void addFrontCover(TagLib::ID3v2::Tag& tag, const CoverImage& cover);

}  // namespace sorrelin::platform
