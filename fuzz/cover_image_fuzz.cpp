// Fuzzes telling a cover picture's format and reading its size from its header: the bytes of
// a --cover file, or of a front cover found in a chapter file's tag.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/invariant.h"
#include "platform/cover_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using sorrelin::platform::CoverImage;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<CoverImage::Format> format = sorrelin::platform::coverFormatOf(bytes);
    if (!format) return 0;
    const CoverImage cover{*format, bytes};
    const std::optional<sorrelin::platform::PixelSize> pixels =
        sorrelin::platform::pixelSizeOf(cover);
    if (pixels) {
        SORRELIN_FUZZ_CHECK(pixels->width > 0 && pixels->height > 0);
        if (*format == CoverImage::Format::Jpeg)
            SORRELIN_FUZZ_CHECK(pixels->width <= 65535 && pixels->height <= 65535);
    }
    return 0;
}
