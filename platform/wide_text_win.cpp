/*
 * Converts text between UTF-8 and UTF-16 by measuring first and then filling a string of that
 * exact size, and builds on this to turn system error codes into UTF-8 messages.
 */
#include "platform/wide_text_win.h"

#include <windows.h>

#include <climits>

namespace sorrelin::platform {

// Bytes that are not UTF-8 become U+FFFD: the name then matches no file, and the error that
// follows names it.
std::wstring wideFromUtf8(std::string_view text) {
    // The API counts in int and rejects a zero length, so empty or larger text gives an empty
    // string.
    if (text.empty() || text.size() > INT_MAX) return {};
    const int size = static_cast<int>(text.size());
    // With no buffer this call only counts: the two bytes of "é" give 1, with no terminator
    // included.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8FromWide(std::wstring_view text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::string windowsErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    // The system allocates the buffer and stores its address through the cast pointer; inserts
    // such as %1 stay as they are, since no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? utf8FromWide(std::wstring_view(buffer, length))
                                  : "Windows error " + std::to_string(code);
    if (buffer != nullptr) LocalFree(buffer);
    // "Denied.\r\n" becomes "Denied".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    return text;
}

}  // namespace sorrelin::platform
