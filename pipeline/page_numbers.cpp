/*
 * Decides whether a line is a page number and nothing else. parsePageNumber works inwards on a
 * shrinking view: white space, a pair of dashes, an optional "page" or "p.", the number itself,
 * and an optional total. Each helper takes or measures one piece, and whatever is left unexplained
 * at the end turns the line down, so ordinary text gives no number.
 */
#include "pipeline/page_numbers.h"

#include <array>
#include <cctype>
#include <string>

#include "pipeline/white_space.h"

namespace sorrelin {

namespace {

constexpr int kLargestPageNumber = 99999;
constexpr int kLargestRomanPageNumber = 399;  // front matter is never longer

// The dashes a page number may stand between: hyphen-minus, en dash, em dash, minus sign.
constexpr std::array<std::string_view, 4> kDashes = {"-", "\xE2\x80\x93", "\xE2\x80\x94",
                                                     "\xE2\x88\x92"};

// `length` is set only on a match and counts bytes, not characters: 1 for the hyphen, 3 for each
// of the other dashes.
bool startsWithDash(std::string_view text, std::size_t& length) {
    for (const std::string_view dash : kDashes) {
        if (text.starts_with(dash)) {
            length = dash.size();
            return true;
        }
    }
    return false;
}

bool endsWithDash(std::string_view text, std::size_t& length) {
    for (const std::string_view dash : kDashes) {
        if (text.ends_with(dash)) {
            length = dash.size();
            return true;
        }
    }
    return false;
}

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// Only the text is folded, so `word` must be given in lower case. A failed match leaves `text`
// untouched, which lets callers try one word after another.
bool consumeWord(std::string_view& text, std::string_view word) {
    if (text.size() < word.size() || lowerAscii(text.substr(0, word.size())) != word) return false;
    text.remove_prefix(word.size());
    return true;
}

std::string_view trimmed(std::string_view text) { return trimWhiteSpace(text); }

std::optional<int> arabic(std::string_view digits) {
    // The length is checked before the loop, so `value` cannot overflow. Leading zeros count as
    // digits: "00012" is 12, "000012" is nothing.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kLargestPageNumber) return std::nullopt;
    return value;
}

int romanDigit(char c) {
    switch (c) {
        case 'i':
            return 1;
        case 'v':
            return 5;
        case 'x':
            return 10;
        case 'l':
            return 50;
        case 'c':
            return 100;
        // Zero marks a letter that is no numeral here and makes roman() give up, as it does on the
        // "m" of "mix".
        default:
            return 0;
    }
}

// The value of a roman numeral written in one case, only when writing that value back gives
// the same letters: "iiii", "vx" and "ic" are no numerals.
std::optional<int> roman(std::string_view letters) {
    if (letters.empty() || letters.size() > 9) return std::nullopt;
    // The first letter sets the case for the rest, so "XII" and "xii" pass and "Xii" does not.
    const bool lower = std::islower(static_cast<unsigned char>(letters.front())) != 0;
    std::string folded;
    for (const char c : letters) {
        const bool isLower = std::islower(static_cast<unsigned char>(c)) != 0;
        if (isLower != lower) return std::nullopt;
        folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    int value = 0;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        const int digit = romanDigit(folded[i]);
        if (digit == 0) return std::nullopt;
        const int next = i + 1 < folded.size() ? romanDigit(folded[i + 1]) : 0;
        // A digit smaller than the one after it is subtracted: "xiv" is 10 - 1 + 5 = 14. This sum
        // alone accepts malformed numerals too, which the comparison below sorts out.
        value += digit < next ? -digit : digit;
    }
    if (value < 1 || value > kLargestRomanPageNumber) return std::nullopt;
    // Must run from largest to smallest with the subtractive pairs in their places, because the
    // loop below takes the largest part that fits: 14 gives "x", then "iv".
    static constexpr std::array<std::pair<int, std::string_view>, 9> kParts = {{{100, "c"},
                                                                                {90, "xc"},
                                                                                {50, "l"},
                                                                                {40, "xl"},
                                                                                {10, "x"},
                                                                                {9, "ix"},
                                                                                {5, "v"},
                                                                                {4, "iv"},
                                                                                {1, "i"}}};
    std::string canonical;
    int rest = value;
    for (const auto& [amount, part] : kParts) {
        while (rest >= amount) {
            canonical += part;
            rest -= amount;
        }
    }
    // "iix" adds up to 1 - 1 + 10 = 10, but 10 is written "x", so it is refused.
    if (canonical != folded) return std::nullopt;
    return value;
}

std::size_t leadingRun(std::string_view text, bool (*accepts)(char)) {
    std::size_t n = 0;
    while (n < text.size() && accepts(text[n])) ++n;
    return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAsciiLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<PrintedPageNumber> parsePageNumber(std::string_view line) {
    std::string_view text = trimmed(line);
    // "- 12 -" and "– xii –": a dash on both sides, or on neither.
    std::size_t front = 0, back = 0;
    const bool dashBefore = startsWithDash(text, front);
    // The closing dash is looked for after the opening one, so a lone "-" cannot serve as both.
    const bool dashAfter = text.size() > front && endsWithDash(text.substr(front), back);
    if (dashBefore != dashAfter) return std::nullopt;
    if (dashBefore) text = trimmed(text.substr(front, text.size() - front - back));

    // "Page 12", "page 12 of 300", "p. 12".
    if (consumeWord(text, "page") || consumeWord(text, "p.")) {
        const std::size_t spaces = leadingRun(text, isSpace);
        // A letter straight after the word means a longer word: "pagexi" is not page 11. Digits
        // may follow directly, as in "p.12".
        if (spaces == 0 && !text.empty() && isAsciiLetter(text.front())) return std::nullopt;
        text.remove_prefix(spaces);
    }

    const std::size_t digits = leadingRun(text, isDigit);
    std::optional<PrintedPageNumber> number;
    std::size_t used = 0;
    if (digits > 0) {
        if (const auto value = arabic(text.substr(0, digits))) number = {*value, false};
        // Set even when arabic() refused the digits; the check on `number` below returns before it
        // is used.
        used = digits;
    } else {
        // The whole run of letters must be a numeral, so "xiith" fails instead of giving 12.
        used = leadingRun(text, isAsciiLetter);
        if (const auto value = roman(text.substr(0, used))) number = {*value, true};
    }
    if (!number) return std::nullopt;
    text.remove_prefix(used);

    // "12 of 300" and "12/300": the count of pages after the number.
    std::string_view rest = trimmed(text);
    if (rest.empty()) return number;
    // No white space is required around either separator, so "12of300" and "12 / 300" both pass.
    if (!consumeWord(rest, "of") && !consumeWord(rest, "/")) return std::nullopt;
    rest = trimmed(rest);
    const std::size_t total = leadingRun(rest, isDigit);
    // The total must be digits to the end and within the range of arabic(). It is not compared
    // with the number before it.
    if (total == 0 || total != rest.size() || !arabic(rest)) return std::nullopt;
    return number;
}

}  // namespace sorrelin
