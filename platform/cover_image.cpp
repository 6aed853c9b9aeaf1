/*
 * Loads a picture file whole and accepts it only when its first bytes mark it as JPEG or PNG and
 * its size in pixels can be read. readCoverImage checks the file, takes the format from
 * coverFormatOf, then calls pixelSizeOf, which picks the header parser by that format. The parsers
 * read headers only and never decode the picture, so damage further on goes unnoticed.
 */
#include "platform/cover_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "platform/file_names.h"

namespace sorrelin::platform {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

constexpr std::string_view kJpegStart = "\xFF\xD8\xFF";
constexpr std::string_view kPngStart = "\x89PNG\r\n\x1A\n";

unsigned byteAt(std::string_view bytes, std::size_t at) {
    // A plain char may be signed: 0xFF would become -1 and then a huge unsigned value, and no
    // marker test would match.
    return static_cast<unsigned char>(bytes[at]);
}

unsigned bigEndian16(std::string_view bytes, std::size_t at) {
    return byteAt(bytes, at) << 8 | byteAt(bytes, at + 1);
}

// Walks the JPEG's segments up to the first start-of-frame segment, which holds the size.
std::optional<PixelSize> jpegSize(std::string_view bytes) {
    // Skips the two-byte start-of-image marker, FF D8.
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (byteAt(bytes, at) != 0xFF) return std::nullopt;
        const unsigned marker = byteAt(bytes, at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        // These markers stand alone; reading a length after them would take the next marker's
        // bytes for one.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {  // no length follows
            at += 2;
            continue;
        }
        const std::size_t length = bigEndian16(bytes, at + 2);
        // C4, C8 and CC lie inside the range but are no frame headers: Huffman tables, a reserved
        // code and arithmetic coding settings.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            // The length counts its own 2 bytes, then 1 of precision, 2 of height and 2 of width:
            // 7 at least. The width ends at offset 9 from the marker.
            if (length < 7 || at + 9 > bytes.size()) return std::nullopt;
            const PixelSize size{static_cast<int>(bigEndian16(bytes, at + 7)),
                                 static_cast<int>(bigEndian16(bytes, at + 5))};
            if (size.width == 0 || size.height == 0) return std::nullopt;
            return size;
        }
        // The length leaves out the two marker bytes: a segment at 2 with length 16 is followed by
        // one at 20. Even a length of 0 moves on by 2, so the walk ends.
        at += 2 + length;
    }
    return std::nullopt;
}

// The IHDR chunk comes first, right after the signature: length, "IHDR", width, height.
std::optional<PixelSize> pngSize(std::string_view bytes) {
    constexpr std::size_t kIhdr = 8;
    // 24 bytes are needed: 8 of signature, then 4 each for length, type, width and height.
    if (bytes.size() < kIhdr + 16 || bytes.substr(kIhdr + 4, 4) != "IHDR") return std::nullopt;
    const auto read32 = [&](std::size_t at) {
        return bigEndian16(bytes, at) << 16 | bigEndian16(bytes, at + 2);
    };
    const unsigned width = read32(kIhdr + 8), height = read32(kIhdr + 12);
    // The upper bound keeps both values within int for the casts below.
    if (width == 0 || height == 0 || width > 1u << 30 || height > 1u << 30) return std::nullopt;
    return PixelSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace

std::optional<PixelSize> pixelSizeOf(const CoverImage& cover) {
    return cover.format == CoverImage::Format::Jpeg ? jpegSize(cover.bytes) : pngSize(cover.bytes);
}

std::optional<CoverImage::Format> coverFormatOf(std::string_view bytes) {
    if (bytes.starts_with(kJpegStart)) return CoverImage::Format::Jpeg;
    if (bytes.starts_with(kPngStart)) return CoverImage::Format::Png;
    return std::nullopt;
}

CoverImage readCoverImage(const std::string& path) {
    std::error_code ignored;
    // Asked first because some systems let a folder be opened as a stream and fail only later,
    // with a less helpful error.
    if (std::filesystem::is_directory(pathFromUtf8(path), ignored))
        throw IoError("Cannot read the cover image " + inQuotes(path) +
                      ": it is a folder. Give the picture file itself.");
    std::ifstream file(pathFromUtf8(path), std::ios::binary);
    if (!file) {
        // Saved before the message is built, since the string work may change errno.
        const int error = errno;
        throw IoError("Cannot read the cover image " + inQuotes(path) + ": " +
                      std::strerror(error) + ". Check that the file is there.");
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 when the seek failed, as it does on a pipe.
    if (size < 0)
        throw IoError("Cannot read the cover image " + inQuotes(path) +
                      ": it is not a regular file.");
    // Checked before reading, so an oversized file is never loaded into memory.
    if (static_cast<std::size_t>(size) > kMaxCoverBytes)
        throw InvalidInput("The cover image " + inQuotes(path) + " is larger than " +
                           std::to_string(kMaxCoverBytes / (1024 * 1024)) +
                           " MiB. Give a smaller picture; about 600 pixels a side is plenty.");
    file.seekg(0);
    CoverImage cover;
    cover.bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad())
        throw IoError("Cannot read the cover image " + inQuotes(path) + ": a read error.");
    const std::optional<CoverImage::Format> format = coverFormatOf(cover.bytes);
    if (!format)
        throw InvalidInput("The cover image " + inQuotes(path) +
                           " is not a JPEG or PNG image. Give a picture in one of those formats, "
                           "or leave the cover out with --no-cover.");
    cover.format = *format;
    // Needs cover.format set, as that chooses the parser. A file cut off right after its signature
    // passes the format test and is caught here.
    if (!pixelSizeOf(cover))
        throw InvalidInput("The cover image " + inQuotes(path) +
                           " is damaged: its size cannot be read from it. Give another picture, "
                           "or leave the cover out with --no-cover.");
    return cover;
}

}  // namespace sorrelin::platform
