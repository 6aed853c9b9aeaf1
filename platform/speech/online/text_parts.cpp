#include "platform/speech/online/text_parts.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string_view>

namespace sorrelin::platform {

namespace {

// How good a place to end a part is; a higher value is a more natural pause.
enum class Pause { None, Word, Clause, Sentence };

// The text with every run of white space made one space; `paragraph` marks the spaces that
// stood for a blank line, which the voice should treat like a sentence end.
struct Characters {
    std::vector<UChar32> text;
    std::vector<bool> paragraph;
};

bool isLineBreak(UChar32 c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

Characters normalise(std::string_view utf8) {
    Characters out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    int lineBreaks = 0;
    bool inSpace = false;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;  // a malformed byte is shown, not dropped
        if (u_isUWhiteSpace(c)) {
            // "\r\n" is one line break, as are a lone "\r" and a lone "\n".
            if (isLineBreak(c) && !(c == '\n' && i >= 2 && bytes[i - 2] == '\r')) ++lineBreaks;
            if (c == 0x2029) lineBreaks += 2;
            inSpace = true;
            continue;
        }
        if (inSpace && !out.text.empty()) {
            out.text.push_back(' ');
            out.paragraph.push_back(lineBreaks >= 2);
        }
        inSpace = false;
        lineBreaks = 0;
        out.text.push_back(c);
        out.paragraph.push_back(false);
    }
    return out;
}

// Full stops, question and exclamation marks and the ellipsis, of Latin, Greek, Arabic,
// Devanagari and full-width (CJK) writing.
constexpr std::u32string_view kSentenceEnds =
    U".!?\u037E\u061F\u06D4\u0964\u0965\u2026\u203C\u203D\u2047\u2048\u2049"
    U"\u3002\uFF01\uFF0E\uFF1F\uFF61";
// Commas, semicolons, colons and dashes, of the same scripts.
constexpr std::u32string_view kClauseMarks =
    U",;:\u060C\u061B\u2012\u2013\u2014\u2015\u3001\uFF0C\uFF1A\uFF1B\uFF64";

bool isSentenceEnd(UChar32 c) {
    return kSentenceEnds.find(static_cast<char32_t>(c)) != kSentenceEnds.npos;
}
bool isClauseMark(UChar32 c) {
    return kClauseMarks.find(static_cast<char32_t>(c)) != kClauseMarks.npos;
}

// Full-width punctuation of scripts written without spaces ends a part even without a space.
bool isFullWidth(UChar32 c) { return (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF65); }

bool isClosing(UChar32 c) {
    const int8_t type = u_charType(c);
    return type == U_END_PUNCTUATION || type == U_FINAL_PUNCTUATION || c == '"' || c == '\'';
}

// How natural a pause ending a part at `end` (the part being [start, end)) would be.
Pause pauseAt(const Characters& chars, std::size_t start, std::size_t end) {
    const std::vector<UChar32>& text = chars.text;
    if (end == text.size()) return Pause::Sentence;
    if (text[end] != ' ') {
        const UChar32 last = text[end - 1];
        if (!isFullWidth(last)) return Pause::None;
        if (isSentenceEnd(last)) return Pause::Sentence;
        return isClauseMark(last) ? Pause::Clause : Pause::None;
    }
    if (chars.paragraph[end]) return Pause::Sentence;
    // A sentence end may sit inside closing quotes or brackets: 'he said "no." Then'.
    std::size_t mark = end - 1;
    bool closed = false;
    while (mark > start && isClosing(text[mark])) {
        closed = closed || u_charType(text[mark]) == U_END_PUNCTUATION;
        --mark;
    }
    if (isSentenceEnd(text[mark])) return Pause::Sentence;
    if (isClauseMark(text[mark])) return Pause::Clause;
    // A closing bracket, or a hyphen standing alone between spaces, also ends a clause.
    if (closed) return Pause::Clause;
    if (text[mark] == '-' && mark > start && text[mark - 1] == ' ') return Pause::Clause;
    return Pause::Word;
}

// Where to end the part that starts at `start`: the last place of the best kind of pause
// within the limit; inside a word only when no space is within reach.
std::size_t partEnd(const Characters& chars, std::size_t start, std::size_t maxCharacters) {
    const std::size_t limit = std::min(chars.text.size(), start + maxCharacters);
    std::size_t best = 0;
    Pause bestPause = Pause::None;
    for (std::size_t end = limit; end > start && bestPause != Pause::Sentence; --end) {
        const Pause pause = pauseAt(chars, start, end);
        if (pause > bestPause) {
            bestPause = pause;
            best = end;
        }
    }
    if (bestPause != Pause::None) return best;
    // Never separate a combining mark (an accent, a vowel sign) from the letter it sits on.
    std::size_t end = limit;
    auto joinsPrevious = [&](std::size_t i) {
        return i < chars.text.size() &&
               ((U_GET_GC_MASK(chars.text[i]) & U_GC_M_MASK) != 0 || chars.text[i] == 0x200D);
    };
    while (end > start + 1 && joinsPrevious(end)) --end;
    return end;
}

bool holdsLetterOrDigit(const std::vector<UChar32>& text, std::size_t start, std::size_t end) {
    return std::any_of(text.begin() + start, text.begin() + end, [](UChar32 c) {
        return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
    });
}

std::string toUtf8(const std::vector<UChar32>& text, std::size_t start, std::size_t end) {
    std::string out;
    out.reserve((end - start) * 2);
    for (std::size_t i = start; i < end; ++i) {
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, text[i]);
        out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return out;
}

}  // namespace

std::vector<std::string> cutIntoSpeechParts(std::string_view text, std::size_t maxCharacters) {
    maxCharacters = std::max<std::size_t>(maxCharacters, 1);
    const Characters chars = normalise(text);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < chars.text.size()) {
        const std::size_t end = partEnd(chars, start, maxCharacters);
        if (holdsLetterOrDigit(chars.text, start, end))
            parts.push_back(toUtf8(chars.text, start, end));
        start = end;
        if (start < chars.text.size() && chars.text[start] == ' ') ++start;
    }
    return parts;
}

}  // namespace sorrelin::platform
