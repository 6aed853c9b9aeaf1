#pragma once
// UTF-8 and the UTF-16 of the Windows API, for the Windows code of the platform layer.

#include <string>
#include <string_view>

namespace sorrelin::platform {

std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

// The system's own message for a Windows error code, without its line end.
std::string windowsErrorText(unsigned long code);

}  // namespace sorrelin::platform
