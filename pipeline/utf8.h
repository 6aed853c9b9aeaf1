#pragma once
// UTF-8 checks shared by the pipeline's readers.

#include <cstddef>
#include <optional>
#include <string_view>

namespace sorrelin {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The offset of the first byte that does not belong to a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF included), or nothing when all is valid.
std::optional<std::size_t> firstInvalidUtf8(std::string_view text);

}  // namespace sorrelin
