// A cover picture given by the user: JPEG or PNG by its bytes, anything else refused by name.

#include "platform/cover_image.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/errors.h"
#include "tests/support/chapter_tagger.h"
#include "tests/support/expect_error.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

using platform::CoverImage;

// Covers are written to a scratch folder and read back through readCoverImage, which must settle
// format and MIME type from the content and return the bytes unchanged. What it cannot accept
// falls into two kinds: InvalidInput for a file that holds no JPEG or PNG, IoError for a path that
// cannot be read as a file.
TEST(CoverImage, JpegAndPngAreToldByTheirBytesNotTheirNames) {
    ScratchDir scratch;
    const struct {
        std::string name, bytes;
        CoverImage::Format format;
        std::string mime;
    } cases[] = {{"front.jpg", smallJpeg(), CoverImage::Format::Jpeg, "image/jpeg"},
                 {"front.png", smallPng(), CoverImage::Format::Png, "image/png"},
                 {"named-wrongly.png", smallJpeg(), CoverImage::Format::Jpeg, "image/jpeg"}};
    // The last case holds JPEG bytes under a .png name, so a reader that trusted the extension
    // would report the wrong format.
    for (const auto& picture : cases) {
        writeFile(scratch.file(picture.name), picture.bytes);
        const CoverImage cover = platform::readCoverImage(scratch.file(picture.name));
        EXPECT_EQ(cover.format, picture.format) << picture.name;
        EXPECT_EQ(cover.mimeType(), picture.mime) << picture.name;
        EXPECT_EQ(cover.bytes, picture.bytes) << picture.name;
    }
}

TEST(CoverImage, WhatIsNoPictureIsRefusedByName) {
    ScratchDir scratch;
    writeFile(scratch.file("notes.txt"), "not a picture at all");
    writeFile(scratch.file("empty.jpg"), "");
    std::filesystem::create_directory(scratch.file("folder.png"));
    // An empty file has no leading bytes to recognise and gets the same refusal as plain text. The
    // message also mentions --no-cover, the way to go on without a picture.
    for (const std::string name : {"notes.txt", "empty.jpg"})
        EXPECT_TRUE(
            throwsNaming<InvalidInput>([&] { platform::readCoverImage(scratch.file(name)); },
                                       {scratch.file(name), "not a JPEG or PNG", "--no-cover"}))
            << name;
    EXPECT_TRUE(
        throwsNaming<IoError>([&] { platform::readCoverImage(scratch.file("missing.jpg")); },
                              {scratch.file("missing.jpg"), "No such file"}));
    // A folder exists, so it needs its own wording, apart from that of a missing file.
    EXPECT_TRUE(throwsNaming<IoError>([&] { platform::readCoverImage(scratch.file("folder.png")); },
                                      {scratch.file("folder.png"), "folder"}));
}

}  // namespace
}  // namespace sorrelin::test
