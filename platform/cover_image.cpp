#include "platform/cover_image.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

constexpr std::string_view kJpegStart = "\xFF\xD8\xFF";
constexpr std::string_view kPngStart = "\x89PNG\r\n\x1A\n";

}  // namespace

std::optional<CoverImage::Format> coverFormatOf(std::string_view bytes) {
    if (bytes.starts_with(kJpegStart)) return CoverImage::Format::Jpeg;
    if (bytes.starts_with(kPngStart)) return CoverImage::Format::Png;
    return std::nullopt;
}

CoverImage readCoverImage(const std::string& path) {
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored))
        throw IoError("Cannot read the cover image " + inQuotes(path) +
                      ": it is a folder. Give the picture file itself.");
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        const int error = errno;
        throw IoError("Cannot read the cover image " + inQuotes(path) + ": " +
                      std::strerror(error) + ". Check that the file is there.");
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0)
        throw IoError("Cannot read the cover image " + inQuotes(path) +
                      ": it is not a regular file.");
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
    return cover;
}

}  // namespace sorrelin::platform
