#pragma once
// Base64 (RFC 4648, standard alphabet), as the speech service wraps its audio in text.

#include <optional>
#include <string>
#include <string_view>

namespace sorrelin::platform {

// The decoded bytes, or nothing when `text` is not base64. Padding may be left out; white
// space and any character outside the alphabet make the text invalid.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace sorrelin::platform
