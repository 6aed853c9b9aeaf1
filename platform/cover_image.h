#pragma once
// A book's front cover as the image file's own bytes, ready to be attached to an audio file
// (an MP3's APIC frame, an M4B's "covr" atom). Only JPEG and PNG: what every player shows.

#include <optional>
#include <string>
#include <string_view>

namespace sorrelin::platform {

struct CoverImage {
    enum class Format { Jpeg, Png };
    Format format = Format::Jpeg;
    std::string bytes;

    std::string_view mimeType() const {
        return format == Format::Jpeg ? "image/jpeg" : "image/png";
    }
};

// Larger than any cover needs; a file beyond it is more likely a mistake than a picture.
inline constexpr std::size_t kMaxCoverBytes = 16 * 1024 * 1024;

// The image file at `path`, its format told by its first bytes, not its name. Throws IoError
// naming the file when it cannot be read, InvalidInput when it is neither JPEG nor PNG, its
// size cannot be read from it, or it is larger than kMaxCoverBytes.
CoverImage readCoverImage(const std::string& path);

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The picture's size as its own header gives it (a JPEG's frame header, a PNG's IHDR chunk);
// nothing when the header is missing or damaged.
std::optional<PixelSize> pixelSizeOf(const CoverImage& cover);

// The format of `bytes` if they start like a JPEG or PNG file.
std::optional<CoverImage::Format> coverFormatOf(std::string_view bytes);

}  // namespace sorrelin::platform
