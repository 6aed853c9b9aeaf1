#include "cli/chapter_listing.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "pipeline/letters.h"

namespace sorrelin::cli {

namespace {

// espeak-ng's characters a second at its default rate (see charactersPerSecond): English as
// bench/offline_book.sh prints it for its 120-page book (251,141 characters, 3 h 56 min of
// speech), French the same way on 47,102 characters of French prose (35 min of speech).
constexpr double kOfflineEnglishPace = 17.8;
constexpr double kOfflineFrenchPace = 22.4;

constexpr std::size_t kPreviewWords = 8;
constexpr std::size_t kPreviewCodePoints = 72;

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::size_t codePointCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8)
        if (!isContinuationByte(static_cast<unsigned char>(c))) ++count;
    return count;
}

// The chapter texts come from openTXT, which refused invalid UTF-8, and were cut only at
// ASCII markers, so every sequence here is whole.
std::uint32_t decodeAt(const std::string& utf8, std::size_t at, std::size_t& length) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > utf8.size()) length = utf8.size() - at;
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
    return codePoint;
}

// White space, and characters that would move the cursor, change colours or reorder the text
// on a terminal: the preview shows none of them, only the words between them.
bool separatesWords(std::uint32_t c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202F) || c == 0x205F || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x3000 || c == 0xFEFF;
}

std::string statusColumn(const ChapterEntry& entry) {
    return entry.skipped ? "(skipped)" : std::to_string(entry.number) + ".mp3";
}

}  // namespace

std::vector<ChapterEntry> describeChapters(const std::vector<std::string>& chapters) {
    std::vector<ChapterEntry> entries;
    entries.reserve(chapters.size());
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        entries.push_back({static_cast<int>(i + 1), !hasLetter(chapters[i]),
                           codePointCount(chapters[i]), chapters[i]});
    }
    return entries;
}

std::string formatDuration(long long seconds) {
    std::ostringstream text;
    text << seconds / 60 << ':' << std::setw(2) << std::setfill('0') << seconds % 60;
    return text.str();
}

double charactersPerSecond(const std::string& engine, const std::string& language,
                           int wordsPerMinute) {
    if (engine != "offline") return kEstimatedCharactersPerSecond;
    struct Pace {
        const char* language;
        double charactersPerSecond;
    };
    static constexpr Pace kPaces[] = {{"en", kOfflineEnglishPace}, {"fr", kOfflineFrenchPace}};
    std::string lower = language;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double pace = kOfflineEnglishPace;
    for (const Pace& known : kPaces)
        if (lower == known.language || lower.starts_with(std::string(known.language) + "-"))
            pace = known.charactersPerSecond;
    constexpr double kDefaultWordsPerMinute = 175;
    return wordsPerMinute > 0 ? pace * wordsPerMinute / kDefaultWordsPerMinute : pace;
}

long long estimatedSeconds(std::size_t chars, double charactersPerSecond) {
    return std::llround(static_cast<double>(chars) / charactersPerSecond);
}

std::string previewOf(const std::string& text) {
    std::string preview;
    std::size_t shownWords = 0;
    std::size_t shownCodePoints = 0;
    std::string word;
    std::size_t wordCodePoints = 0;
    bool cut = false;
    // Adds the word just read, unless the preview is full; whole words only, except for a
    // first word too long to show at all.
    const auto addWord = [&] {
        if (word.empty() || cut) return;
        const std::size_t needed = (shownWords > 0 ? 1 : 0) + wordCodePoints;
        if (shownWords == kPreviewWords || shownCodePoints + needed > kPreviewCodePoints) {
            cut = true;
            if (shownWords == 0) {
                std::size_t at = 0, length = 0;
                for (std::size_t kept = 0; kept < kPreviewCodePoints; ++kept, at += length)
                    decodeAt(word, at, length);
                preview = word.substr(0, at) + "...";
            } else {
                preview += " ...";
            }
            return;
        }
        if (shownWords > 0) preview += ' ';
        preview += word;
        shownCodePoints += needed;
        ++shownWords;
    };
    for (std::size_t at = 0, length = 0; at < text.size() && !cut; at += length) {
        const std::uint32_t c = decodeAt(text, at, length);
        if (separatesWords(c)) {
            addWord();
            word.clear();
            wordCodePoints = 0;
        } else {
            word.append(text, at, length);
            ++wordCodePoints;
        }
    }
    addWord();
    return preview;
}

std::string previewOfFirstLine(const std::string& text) {
    return previewOf(text.substr(0, text.find('\n')));
}

void printListing(const std::vector<ChapterEntry>& entries, std::ostream& out,
                  ChapterPreview preview, double charactersPerSecond) {
    if (entries.empty()) {
        out << "No chapters: the edit file holds no page between \"<page>\" markers.\n";
        return;
    }
    const bool firstLine = preview == ChapterPreview::kFirstLine;
    out << "chapter  audio file    chars  length  " << (firstLine ? "first line" : "first words")
        << "\n";
    std::size_t spoken = 0;
    long long seconds = 0;
    for (const ChapterEntry& entry : entries) {
        const long long chapterSeconds =
            entry.skipped ? 0 : estimatedSeconds(entry.chars, charactersPerSecond);
        out << std::setw(7) << entry.number << "  " << std::left << std::setw(10)
            << statusColumn(entry) << std::right << "  " << std::setw(7) << entry.chars << "  "
            << std::setw(6) << (entry.skipped ? "-" : formatDuration(chapterSeconds)) << "  "
            << (firstLine ? previewOfFirstLine(entry.text) : previewOf(entry.text)) << '\n';
        if (!entry.skipped) {
            ++spoken;
            seconds += chapterSeconds;
        }
    }
    out << entries.size() << (entries.size() == 1 ? " chapter: " : " chapters: ") << spoken
        << " to speak, " << entries.size() - spoken << " skipped (no letter), about "
        << formatDuration(seconds) << " of speech.\n";
}

void printJson(const std::vector<ChapterEntry>& entries, std::ostream& out) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ChapterEntry& entry : entries) {
        array.push_back({{"number", entry.number},
                         {"skipped", entry.skipped},
                         {"chars", entry.chars},
                         {"text", entry.text}});
    }
    // Strict: the texts are valid UTF-8 (openTXT checked them), so a failure here is a fault
    // worth hearing about rather than silently replaced characters.
    out << array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::strict) << '\n';
}

}  // namespace sorrelin::cli
