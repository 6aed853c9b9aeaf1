/*
 * Pins down how cutIntoSpeechParts splits text so that each part fits a limit counted in
 * characters, not bytes. A table of short texts gives the exact parts expected at small limits. A
 * long generated text, cut with no limit passed, is checked by its properties instead: each part
 * fits kSpeechPartCharacters and has no space at its ends, and the parts together still hold the
 * words of the text in order.
 */
#include "platform/speech/online/text_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

namespace sorrelin::platform {
namespace {

std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so each code point is counted once, at its
    // first byte. For C3 A9, C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, which gives 1.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Splits at runs of white space, so texts that differ only in spaces and line breaks give the same
// words.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

struct CutCase {
    const char* name;
    std::string text;
    std::size_t limit;
    std::vector<std::string> parts;
};

class SpeechTextPartsTest : public testing::TestWithParam<CutCase> {};

TEST_P(SpeechTextPartsTest, CutsAtTheMostNaturalPause) {
    EXPECT_EQ(cutIntoSpeechParts(GetParam().text, GetParam().limit), GetParam().parts);
}

// A sentence end wins over a later comma that also fits: with limit 30 the comma ends at character
// 25, yet the first part stops at the full stop, character 14. The rest is 31 characters, one too
// many, so there the comma is used. A cut after 5 code points would part the e from its combining
// accent, so it falls after 4. Among the dots, "... ..." forms a part of its own and is dropped.
// The split literals keep the f of "fgh" out of the hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechTextPartsTest,
    testing::Values(
        CutCase{"ShortTextIsOnePart", "Hello world.", 100, {"Hello world."}},
        CutCase{"WhiteSpaceRunsBecomeOneSpace", "  Hello\n\tworld  \r\n", 100, {"Hello world"}},
        CutCase{"EmptyTextHasNoParts", "", 100, {}},
        CutCase{"SentenceEndBeforeALaterComma",
                "One two three. Four five, six seven eight nine",
                30,
                {"One two three.", "Four five,", "six seven eight nine"}},
        CutCase{"ClausePunctuationBeforeSpaces",
                "alpha beta; gamma delta epsilon",
                20,
                {"alpha beta;", "gamma delta epsilon"}},
        CutCase{"SpacesWhenThereIsNoPunctuation",
                "aaa bbb ccc ddd eee",
                12,
                {"aaa bbb ccc", "ddd eee"}},
        CutCase{"APartMayFillTheLimitExactly", "aaa bbb ccc ddd", 11, {"aaa bbb ccc", "ddd"}},
        CutCase{"OnlyAWordLongerThanTheLimitIsCut",
                "ab cdefghijklmnopqrstu vw",
                10,
                {"ab", "cdefghijkl", "mnopqrstu", "vw"}},
        CutCase{"CharactersAreCountedNotBytes",
                "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA0\xC3\xA0\xC3\xA0\xC3\xA0\xC3\xA0",
                5,
                {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                 "\xC3\xA0\xC3\xA0\xC3\xA0\xC3\xA0\xC3\xA0"}},
        // 你好世界。再见朋友。
        CutCase{"FullWidthStopsEndSentencesWithoutSpaces",
                "\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82"
                "\xE5\x86\x8D\xE8\xA7\x81\xE6\x9C\x8B\xE5\x8F\x8B\xE3\x80\x82",
                6,
                {"\xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE3\x80\x82",
                 "\xE5\x86\x8D\xE8\xA7\x81\xE6\x9C\x8B\xE5\x8F\x8B\xE3\x80\x82"}},
        CutCase{"SentenceEndInsideClosingQuotes",
                "He said \"stop.\" Then he left the room.",
                25,
                {"He said \"stop.\"", "Then he left the room."}},
        CutCase{"BlankLineCountsAsASentenceEnd",
                "Chapter One\n\nIt was a dark night, and cold",
                25,
                {"Chapter One", "It was a dark night,", "and cold"}},
        CutCase{"CombiningAccentStaysWithItsLetter",
                "abcde\xCC\x81"
                "fgh",  // e + combining acute at the limit
                5,
                {"abcd",
                 "e\xCC\x81"
                 "fgh"}},
        CutCase{"PartsWithoutLetterOrDigitAreLeftOut",
                "Yes. ... ... ... ... No.",
                10,
                {"Yes. ...", "... No."}},
        CutCase{"DigitsAloneAreSpoken", "1914. ... 1918.", 6, {"1914.", "1918."}}),
    [](const auto& info) { return std::string(info.param.name); });

// A long text of sentences, clauses, accented words and a few words longer than a part.
std::string sampleText() {
    // The seed is fixed and only the engine's raw output is used, which the C++ standard
    // specifies, so each run cuts the same text.
    std::mt19937 random(7);
    // Each entry holds a letter or digit, because parts without one are left out and would upset
    // the comparison of letters.
    const std::vector<std::string> vocabulary = {
        "the", "river",   "\xC3\xA9t\xC3\xA9", "na\xC3\xAFve", "garden", "lighthouse",
        "42",  "o'clock", "(quietly)",         "\"yes\"",      "x"};
    std::string text;
    for (int sentence = 0; sentence < 60; ++sentence) {
        const int length = 3 + static_cast<int>(random() % 30);
        for (int w = 0; w < length; ++w) {
            if (random() % 97 == 0) {
                text += std::string(120 + random() % 200, 'q');
            } else {
                text += vocabulary[random() % vocabulary.size()];
            }
            if (w + 1 < length)
                text += random() % 9 == 0 ? ", " : (random() % 13 == 0 ? "\n" : " ");
        }
        text += random() % 3 == 0 ? "! " : (random() % 2 ? ".\n\n" : "? ");
    }
    return text;
}

TEST(SpeechTextPartsLongText, EveryPartFitsAndNoWordIsLost) {
    const std::string text = sampleText();
    const std::vector<std::string> parts = cutIntoSpeechParts(text);
    ASSERT_FALSE(parts.empty());
    std::string joined;
    for (const std::string& part : parts) {
        EXPECT_LE(codePoints(part), kSpeechPartCharacters) << part;
        EXPECT_FALSE(part.empty());
        EXPECT_NE(part.front(), ' ');
        EXPECT_NE(part.back(), ' ');
        joined += (joined.empty() ? "" : " ") + part;
    }
    // Words no longer than a part come back whole and in order; longer ones come back in
    // pieces that, put together, give the word.
    const std::vector<std::string> expected = words(text);
    const std::vector<std::string> got = words(joined);
    std::string expectedLetters, gotLetters;
    for (const std::string& word : expected) expectedLetters += word;
    for (const std::string& word : got) gotLetters += word;
    // Catches loss, repetition and reordering, but not a needless cut: "ri" and "ver" would still
    // join to "river". The loop below catches that.
    EXPECT_EQ(gotLetters, expectedLetters);
    auto next = got.begin();
    for (const std::string& word : expected) {
        if (codePoints(word) > kSpeechPartCharacters) continue;
        // Searching on from the word after the last match makes order count and keeps one found
        // word from serving twice; pieces of long words in between are passed over.
        next = std::find(next, got.end(), word);
        ASSERT_NE(next, got.end()) << "\"" << word << "\" lost or out of order";
        ++next;
    }
}

}  // namespace
}  // namespace sorrelin::platform
