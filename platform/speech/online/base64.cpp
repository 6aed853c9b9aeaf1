/*
 * Turns base64 text into bytes by gathering six bits per character and giving out a byte whenever
 * eight are ready; one character outside the alphabet refuses the whole text, while empty text
 * gives empty bytes.
 */
#include "platform/speech/online/base64.h"

#include <array>

namespace sorrelin::platform {

namespace {

constexpr int kNotBase64 = -1;

constexpr std::array<int, 256> decodingTable() {
    std::array<int, 256> table{};
    table.fill(kNotBase64);
    constexpr std::string_view alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    static constexpr std::array<int, 256> table = decodingTable();
    std::size_t padding = 0;
    // At most two signs count as padding; a third stays among the digits, where the table refuses
    // it.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    if (padding > 0 && text.size() % 4 != 0) return std::nullopt;
    const std::string_view digits = text.substr(0, text.size() - padding);
    // One digit alone carries six bits, less than a byte: no encoder writes that.
    if (digits.size() % 4 == 1) return std::nullopt;

    std::string bytes;
    bytes.reserve(digits.size() / 4 * 3 + 2);
    unsigned bits = 0;
    int bitCount = 0;
    // For TWE= the values are 19, 22 and 4, 18 bits in all: the two bytes "Ma" come out and the
    // last 2 bits are dropped.
    for (const char digit : digits) {
        const int value = table[static_cast<unsigned char>(digit)];
        if (value == kNotBase64) return std::nullopt;
        bits = ((bits << 6) | static_cast<unsigned>(value)) & 0xFFFFFF;
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xFF));
        }
    }
    return bytes;
}

}  // namespace sorrelin::platform
