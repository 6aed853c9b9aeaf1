#pragma once
// Cuts a chapter into the short parts that the online speech service takes in one request.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelin::platform {

// The most characters (Unicode code points) the speech service accepts in one request.
inline constexpr std::size_t kSpeechPartCharacters = 100;

// Cuts UTF-8 `text` into parts of at most `maxCharacters` code points each, in order. Runs of
// white space become one space, and no part starts or ends with one. A part ends, by
// preference, after a sentence end (or at a paragraph break), else after clause punctuation,
// else at a space, so that the voice pauses where a reader would; a word is cut only when it
// alone is longer than the limit. Parts that hold no letter or digit (stray punctuation) are
// left out, since there is nothing in them to speak. Putting the parts together with spaces
// gives back every word of the text, in order.
std::vector<std::string> cutIntoSpeechParts(std::string_view text,
                                            std::size_t maxCharacters = kSpeechPartCharacters);

}  // namespace sorrelin::platform
