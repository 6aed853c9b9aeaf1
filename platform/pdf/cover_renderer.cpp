/*
 * Turns page 1 of a PDF into JPEG bytes held in memory. renderCover opens the document, picks a
 * resolution from the page's media box, renders to RGB and lets hasInk turn away a blank page. The
 * picture then passes through a ScratchImageFile, whose destructor deletes the file on return and
 * also when saving or reading back throws.
 */
#include "platform/pdf/cover_renderer.h"

#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/errors.h"
#include "platform/pdf/poppler_open.h"

namespace sorrelin::platform {

namespace {

std::string inQuotes(const std::string& fileName) { return "\"" + fileName + "\""; }

constexpr double kPointsPerInch = 72;

// Rendered onto white paper, a page without ink is white in every pixel; anything drawn,
// even a faint anti-aliased edge, leaves some pixel that is not.
bool hasInk(const poppler::image& image) {
    const char* row = image.const_data();
    // Needs the rgb24 format that renderCover sets, 3 bytes per pixel. A row in memory can be
    // longer than its pixels, so the scan stops at the last pixel and steps by bytes_per_row();
    // padding could otherwise pass for ink.
    const auto rowBytes = static_cast<std::size_t>(3 * image.width());
    for (int y = 0; y < image.height(); ++y, row += image.bytes_per_row())
        if (std::any_of(row, row + rowBytes, [](char byte) { return byte != '\xFF'; })) return true;
    return false;
}

// poppler writes images only to files: a private temporary one, removed when done.
class ScratchImageFile {
public:
    ScratchImageFile() {
        std::error_code error;
        std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        if (error) folder = "/tmp";
        path_ = (folder / "sorrelin-cover-XXXXXX").string();
        // mkstemp replaces the six X in path_ itself and creates the file, so from here path_ is
        // the real name that save, bytes() and the destructor use.
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            // Kept at once, since building the message may change errno.
            const int failure = errno;
            throw IoError("Cannot make the cover picture: no temporary file can be made in " +
                          inQuotes(folder.string()) + " (" + std::strerror(failure) + ").");
        }
        ::close(fd);
    }
    ~ScratchImageFile() { ::unlink(path_.c_str()); }
    ScratchImageFile(const ScratchImageFile&) = delete;
    ScratchImageFile& operator=(const ScratchImageFile&) = delete;

    const std::string& path() const { return path_; }

    std::string bytes() const {
        std::ifstream file(path_, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // A stream that could not be opened has its fail bit set without end of file, so it throws
        // here instead of giving an empty cover.
        if (!file.good() && !file.eof())
            throw IoError("Cannot make the cover picture: its temporary file " + inQuotes(path_) +
                          " cannot be read back.");
        return bytes;
    }

private:
    std::string path_;
};

}  // namespace

std::optional<CoverImage> renderCover(const std::string& fileName, int longSide) {
    const std::unique_ptr<poppler::document> document = openPopplerDocument(fileName);
    if (document->pages() < 1) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document->create_page(0));
    if (!page)
        throw InvalidInput("Cannot make a cover from page 1 of " + inQuotes(fileName) +
                           ": the page is damaged or missing. Give a picture with --cover, or "
                           "none with --no-cover.");
    const poppler::rectf box = page->page_rect(poppler::media_box);
    const double longestPoints = std::max(box.width(), box.height());
    // Also keeps the next line from dividing by zero.
    if (longestPoints <= 0) return std::nullopt;
    // A page of 612 x 792 points with longSide 600 gives 600 * 72 / 792 = 54.5 dpi, so its height
    // becomes 600 pixels and its width about 464.
    const double dpi = longSide * kPointsPerInch / longestPoints;

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_rgb24);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid())
        throw InvalidInput("Cannot make a cover from page 1 of " + inQuotes(fileName) +
                           ": poppler cannot render it. Give a picture with --cover, or none "
                           "with --no-cover.");
    if (!hasInk(image)) return std::nullopt;

    const ScratchImageFile scratch;
    if (!image.save(scratch.path(), "jpeg"))
        throw IoError("Cannot make the cover picture of " + inQuotes(fileName) +
                      ": poppler cannot write it as a JPEG into " + inQuotes(scratch.path()) + ".");
    CoverImage cover;
    cover.format = CoverImage::Format::Jpeg;
    // Read while scratch still lives; the cover keeps its own copy once the file is gone.
    cover.bytes = scratch.bytes();
    return cover;
}

}  // namespace sorrelin::platform
