#pragma once
// Whether a chapter holds anything to speak: a letter of any script.

#include <string_view>

namespace sorrelin {

// True when `text` (UTF-8) holds at least one code point of the general category Lu, Ll, Lt,
// Lm or Lo. Digits, punctuation, symbols, separators, control and format characters and
// combining marks are no letters; a malformed sequence is none either.
bool hasLetter(std::string_view text);

}  // namespace sorrelin
