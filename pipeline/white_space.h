#pragma once
// The white space that is trimmed from both ends of a chapter: every character whose Unicode
// general category is Zs or whose bidirectional class is WS, B or S. That is 29 characters,
// U+0009-U+000D, U+001C-U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029,
// U+202F, U+205F and U+3000; zero-width characters such as U+200B are not among them.

#include <string_view>

namespace sorrelin {

bool isTrimmedWhiteSpace(char32_t codePoint);

// `text` (UTF-8) without the white space at its start and its end; what lies between is kept
// as it is. A malformed sequence at either end counts as text and stops the trimming there.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace sorrelin
