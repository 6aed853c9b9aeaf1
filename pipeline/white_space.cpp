#include "pipeline/white_space.h"

#include <unicode/utf8.h>

#include <cstdint>

namespace sorrelin {

namespace {

using Offset = std::int64_t;  // the ICU macros take any signed offset; files may exceed 2 GiB

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

bool isContinuationByte(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool isTrimmedWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trimWhiteSpace(std::string_view text) {
    const std::uint8_t* bytes = bytesOf(text);
    const Offset size = static_cast<Offset>(text.size());

    Offset begin = 0;
    while (begin < size) {
        Offset next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, size, c);
        if (c < 0 || !isTrimmedWhiteSpace(static_cast<char32_t>(c))) break;
        begin = next;
    }

    // Walks back one code point at a time: back over at most three continuation bytes to the
    // lead byte, then decodes forward and checks the sequence ends exactly where it should.
    Offset end = size;
    while (end > begin) {
        Offset start = end - 1;
        while (start > begin && end - start < 4 && isContinuationByte(bytes[start])) --start;
        Offset next = start;
        UChar32 c;
        U8_NEXT(bytes, next, end, c);
        if (c < 0 || next != end || !isTrimmedWhiteSpace(static_cast<char32_t>(c))) break;
        end = start;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace sorrelin
