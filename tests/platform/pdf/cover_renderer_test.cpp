// The cover made from a PDF's first page: a JPEG about 600 pixels on its long side, and none
// for a blank page.

#include "platform/pdf/cover_renderer.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "tests/support/expect_error.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

struct PixelSize {
    int width = 0, height = 0;
};

// The frame size a JPEG's start-of-frame segment gives.
PixelSize jpegSize(const std::string& jpeg) {
    std::size_t at = 2;
    while (at + 9 < jpeg.size()) {
        if (static_cast<unsigned char>(jpeg[at]) != 0xFF) break;
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(jpeg[i]); };
        const std::size_t length = byte(at + 2) << 8 | byte(at + 3);
        if (marker >= 0xC0 && marker <= 0xC3)
            return {byte(at + 7) << 8 | byte(at + 8), byte(at + 5) << 8 | byte(at + 6)};
        at += 2 + length;
    }
    return {};
}

TEST(CoverRenderer, TheFirstPageBecomesAJpegOf600PixelsOnItsLongSide) {
    ScratchDir scratch;
    writePdf(scratch.file("book.pdf"), {"A Title\nby Someone", "The second page."});
    const std::optional<platform::CoverImage> cover =
        platform::renderCover(scratch.file("book.pdf"));
    ASSERT_TRUE(cover.has_value());
    EXPECT_EQ(cover->format, platform::CoverImage::Format::Jpeg);
    EXPECT_TRUE(cover->bytes.starts_with("\xFF\xD8\xFF"));
    const PixelSize size = jpegSize(cover->bytes);
    // cairo's test pages are A4 portrait: 595 x 842 points.
    EXPECT_NEAR(size.height, 600, 1);
    EXPECT_NEAR(size.width, 600 * 595 / 842, 1);

    const std::optional<platform::CoverImage> small =
        platform::renderCover(scratch.file("book.pdf"), 300);
    ASSERT_TRUE(small.has_value());
    EXPECT_NEAR(jpegSize(small->bytes).height, 300, 1);
}

TEST(CoverRenderer, AFirstPageWithoutInkGivesNoCover) {
    ScratchDir scratch;
    writePdf(scratch.file("blank-first.pdf"), {"", "Text only from the second page on."});
    EXPECT_FALSE(platform::renderCover(scratch.file("blank-first.pdf")).has_value());
}

TEST(CoverRenderer, AFileThatIsNoPdfIsNamed) {
    ScratchDir scratch;
    writeFile(scratch.file("notes.pdf"), "plain text, no PDF");
    EXPECT_TRUE(
        throwsNaming<InvalidInput>([&] { platform::renderCover(scratch.file("notes.pdf")); },
                                   {scratch.file("notes.pdf"), "not a PDF"}));
    EXPECT_TRUE(throwsNaming<IoError>([&] { platform::renderCover(scratch.file("gone.pdf")); },
                                      {scratch.file("gone.pdf")}));
}

}  // namespace
}  // namespace sorrelin::test
