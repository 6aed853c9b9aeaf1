#pragma once
// A book's cover made from its PDF: the first page, rendered by poppler.

#include <optional>
#include <string>

#include "platform/cover_image.h"

namespace sorrelin::platform {

// About the size audiobook apps show a cover at, and small enough to repeat in every MP3.
inline constexpr int kCoverLongSide = 600;

// The first page of the PDF at `fileName` as a JPEG whose longer side is `longSide` pixels.
// Nothing when the document has no page or its first page has no ink (a blank page would give
// a white square). Throws InvalidInput or IoError naming the file, as opening it for import
// does, and when the page cannot be rendered.
std::optional<CoverImage> renderCover(const std::string& fileName, int longSide = kCoverLongSide);

}  // namespace sorrelin::platform
