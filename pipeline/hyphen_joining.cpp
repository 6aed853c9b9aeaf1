/*
 * Mends words cut at line ends in two passes over the pages. The first pass fills a dictionary
 * with the case-folded words and hyphenated pairs found inside single lines; the second walks the
 * lines of each page, asks `decide` about every break and rebuilds the page from the answers. The
 * dictionary must be complete before any page is rewritten, since a word on the last page may
 * settle a break on the first. ICU supplies UTF-8 decoding, letter categories and case folding.
 */
#include "pipeline/hyphen_joining.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "pipeline/page_lines.h"

namespace sorrelin {

namespace {

constexpr std::string_view kSoftHyphen = "\xC2\xAD";         // U+00AD
constexpr std::string_view kUnicodeHyphen = "\xE2\x80\x90";  // U+2010
constexpr std::string_view kHyphenMinus = "-";

using Offset = std::int32_t;

const std::uint8_t* bytesOf(std::string_view text) {
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

// Letters and the combining marks that may follow them (a decomposed accent).
bool isWordCharacter(UChar32 c) {
    // U8_NEXT and U8_PREV give a negative value for malformed UTF-8, so such bytes end a word.
    return c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0;
}

// Sets `length` only when it returns true. A soft hyphen is not accepted here, so it never forms a
// compound.
bool isHyphen(std::string_view text, std::size_t at, std::size_t& length) {
    for (const std::string_view hyphen : {kHyphenMinus, kUnicodeHyphen}) {
        if (text.substr(at, hyphen.size()) == hyphen) {
            length = hyphen.size();
            return true;
        }
    }
    return false;
}

// The length in bytes of the run of word characters that `text` starts with.
std::size_t leadingWord(std::string_view text) {
    const Offset size = static_cast<Offset>(text.size());
    Offset at = 0;
    while (at < size) {
        Offset next = at;
        UChar32 c;
        U8_NEXT(bytesOf(text), next, size, c);
        if (!isWordCharacter(c)) break;
        // Moves on only past an accepted character, so the one that ends the run is not counted.
        at = next;
    }
    return static_cast<std::size_t>(at);
}

// The length in bytes of the run of word characters that `text` ends with.
std::size_t trailingWord(std::string_view text) {
    Offset at = static_cast<Offset>(text.size());
    while (at > 0) {
        Offset previous = at;
        UChar32 c;
        U8_PREV(bytesOf(text), 0, previous, c);
        if (!isWordCharacter(c)) break;
        at = previous;
    }
    return text.size() - static_cast<std::size_t>(at);
}

// Gives -1 for empty text, the same kind of negative value that malformed UTF-8 yields.
UChar32 firstCodePoint(std::string_view text) {
    if (text.empty()) return -1;
    Offset at = 0;
    UChar32 c;
    U8_NEXT(bytesOf(text), at, static_cast<Offset>(text.size()), c);
    return c;
}

std::string folded(std::string_view word) {
    std::string out;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(word.data(), static_cast<std::int32_t>(word.size())))
        .foldCase()
        .toUTF8String(out);
    return out;
}

// Every word and every pair of words joined by one hyphen inside a line, case folded: the
// document's own dictionary.
class DocumentWords {
public:
    explicit DocumentWords(const std::vector<std::string>& pages) {
        for (const std::string& page : pages)
            for (const std::string_view line : splitLines(page)) addLine(line);
    }

    bool hasWord(const std::string& foldedWord) const { return words_.contains(foldedWord); }
    bool hasCompound(const std::string& foldedPair) const {
        return compounds_.contains(foldedPair);
    }

private:
    // `beforeHyphen` lives for one line only, so "infor-" at a line end records the word "infor"
    // but no pair with the line below.
    void addLine(std::string_view line) {
        std::string beforeHyphen;  // the word just before a hyphen, folded, if one was
        std::size_t at = 0;
        while (at < line.size()) {
            const std::size_t length = leadingWord(line.substr(at));
            if (length == 0) {
                // Anything that is neither a word nor a single hyphen after one breaks the pair:
                // "a--b" records no compound. The step is a whole code point, so the scan never
                // resumes inside a character.
                beforeHyphen.clear();
                Offset next = static_cast<Offset>(at);
                UChar32 c;
                U8_NEXT(bytesOf(line), next, static_cast<Offset>(line.size()), c);
                at = static_cast<std::size_t>(next);
                continue;
            }
            std::string word = folded(line.substr(at, length));
            // Pairs overlap: "state-of-the-art" gives "state-of", "of-the" and "the-art". The key
            // is always spelled with "-", even for U+2010, to match the lookup in `decide`.
            if (!beforeHyphen.empty()) compounds_.insert(beforeHyphen + "-" + word);
            at += length;
            std::size_t hyphen = 0;
            if (at < line.size() && isHyphen(line, at, hyphen)) {
                at += hyphen;
                beforeHyphen = word;
            } else {
                beforeHyphen.clear();
            }
            // Comes last because the move empties `word`, which the pair and `beforeHyphen` still
            // need above.
            words_.insert(std::move(word));
        }
    }

    std::unordered_set<std::string> words_;
    std::unordered_set<std::string> compounds_;
};

enum class Join { kNone, kWithoutHyphen, kKeepingHyphen };

// What to do with the break between `line` and `next`; `hyphenLength` receives the size of the
// hyphen that ends `line`.
Join decide(std::string_view line, std::string_view next, const DocumentWords& words,
            std::size_t& hyphenLength) {
    const bool soft = line.ends_with(kSoftHyphen);
    if (soft)
        hyphenLength = kSoftHyphen.size();
    else if (line.ends_with(kUnicodeHyphen))
        hyphenLength = kUnicodeHyphen.size();
    else if (line.ends_with(kHyphenMinus))
        hyphenLength = kHyphenMinus.size();
    else
        return Join::kNone;
    // From here on the line ends in one of the three hyphens, and `hyphenLength` is what the
    // caller must cut to drop it.
    const std::string_view before = line.substr(0, line.size() - hyphenLength);
    const std::size_t headLength = trailingWord(before);
    const std::size_t tailLength = leadingWord(next);
    if (headLength == 0 || tailLength == 0) return Join::kNone;
    if (soft) return Join::kWithoutHyphen;

    // Only the letters touching the hyphen count: for "state-of-the-" the head is "the", so the
    // compound looked up is "the-art".
    const std::string head = folded(before.substr(before.size() - headLength));
    const std::string tail = folded(next.substr(0, tailLength));
    const bool joinedKnown = words.hasWord(head + tail);
    const bool compoundKnown = words.hasCompound(head + "-" + tail);
    if (joinedKnown && !compoundKnown) return Join::kWithoutHyphen;
    if (compoundKnown) return Join::kKeepingHyphen;
    // Neither form is known, so the shape of the text decides. With "state-of-the-", what stands
    // before the head is "state-of-", whose final hyphen marks a longer compound.
    const std::string_view beforeHead = before.substr(0, before.size() - headLength);
    if (beforeHead.ends_with(kHyphenMinus) || beforeHead.ends_with(kUnicodeHyphen))
        return Join::kKeepingHyphen;
    if (u_isupper(firstCodePoint(next)) || u_istitle(firstCodePoint(next)))
        return Join::kKeepingHyphen;
    return Join::kWithoutHyphen;
}

std::string joinInPage(const std::string& page, const DocumentWords& words, HyphenJoining& counts) {
    const std::vector<std::string_view> lines = splitLines(page);
    std::string out;
    out.reserve(page.size());
    // `current` is the line still open to a join, and it reaches `out` only once nothing more can
    // be added to it. Needs at least one line.
    std::string current(lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view next = lines[i];
        std::size_t hyphenLength = 0;
        const Join join = decide(current, next, words, hyphenLength);
        if (join == Join::kNone) {
            out += current;
            out += '\n';
            current.assign(next);
            continue;
        }
        // Counts mended breaks, so a word spread over three lines adds two.
        ++counts.joined;
        if (join == Join::kKeepingHyphen)
            ++counts.keptHyphen;
        else
            current.resize(current.size() - hyphenLength);
        // The continuation moves up as far as the first space; what follows it keeps its line.
        const std::size_t space = next.find_first_of(" \t");
        const std::string_view continuation = next.substr(0, space);
        current.append(continuation);
        // For "mation, and" the space is at 7 and the rest starts at 8. Trailing blanks alone
        // leave no rest.
        const std::size_t restStart =
            space == std::string_view::npos ? next.size() : next.find_first_not_of(" \t", space);
        const std::string_view rest =
            restStart == std::string_view::npos ? std::string_view() : next.substr(restStart);
        // With no rest, `current` stays open, so "in-" / "for-" / "mation" becomes "infor-" and is
        // then tried against "mation".
        if (!rest.empty()) {
            out += current;
            out += '\n';
            current.assign(rest);
        }
    }
    out += current;
    return out;
}

}  // namespace

HyphenJoining joinBrokenWords(std::vector<std::string>& pages) {
    // The dictionary owns copies of its words, so replacing the pages below leaves it intact.
    const DocumentWords words(pages);
    HyphenJoining counts;
    for (std::string& page : pages) {
        if (page.find('\n') == std::string::npos) continue;
        page = joinInPage(page, words, counts);
    }
    return counts;
}

}  // namespace sorrelin
