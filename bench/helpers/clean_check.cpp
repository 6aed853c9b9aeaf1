// A helper of bench/clean_vs_pdftotext.sh: how well `sorrelin-cli import --clean` cleaned a
// real book, judged against pdftotext's text of the same PDF, and how long the cleaning of its
// pages takes in-process.
//
//   clean_check PDFTOTEXT_TEXT RAW_EDIT_FILE CLEAN_EDIT_FILE
//
// Running heads and feet of the original: texts that are the first or the last line of text of
// 10 or more pages of the raw import (white space runs as one space; lines without a letter,
// such as page numbers, are counted apart). For each, the pages where it is still the first or
// last line after cleaning; more than 2 fails. Body words: the words (runs of letters and
// digits) that pdftotext finds outside the first and last line of text of its pages; at least
// 99% of them, counted with their repetitions, must still be in the cleaned edit file. Exits 1
// when either check fails, with one exception, printed as such: a text left on more pages that
// never stands at a page end on 3 pages within 2 pages of each other is body text that page
// breaks happen to leave there (a "Syntax:" label, a chapter's opening "CHAPTER"), which the
// cleaning keeps on purpose.

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "pipeline/letters.h"
#include "pipeline/page_cleaning.h"
#include "pipeline/page_lines.h"
#include "pipeline/pipeline.h"
#include "pipeline/white_space.h"

namespace {

using namespace sorrelin;

constexpr std::size_t kHeadPages = 10;
constexpr std::size_t kMostPagesLeft = 2;
constexpr double kLeastWordsKept = 0.99;
constexpr int kTimedRuns = 7;

// The pages of an edit file, without the newline that follows each marker and without the
// chapter markers an import may have put.
std::vector<std::string> editFilePages(const std::string& fileName) {
    const std::string text = openTXT(fileName).front();
    std::vector<std::string> pages;
    std::size_t start = text.find(kPageMarker);
    if (start == std::string::npos) return pages;
    start += kPageMarker.size();
    for (std::size_t end; (end = text.find(kPageMarker, start)) != std::string::npos;
         start = end + kPageMarker.size()) {
        std::string page = text.substr(start, end - start);
        if (page.starts_with('\n')) page.erase(0, 1);
        if (page.starts_with(std::string(kChapterMarker) + "\n"))
            page.erase(0, kChapterMarker.size() + 1);
        pages.push_back(std::move(page));
    }
    return pages;
}

std::vector<std::string> formFeedPages(const std::string& fileName) {
    const std::string text = openTXT(fileName).front();
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\f', start)) != std::string::npos; start = end + 1)
        pages.push_back(text.substr(start, end - start));
    return pages;
}

std::string collapsed(std::string_view line) {
    std::string out;
    for (const char c : trimWhiteSpace(line)) {
        const bool space = c == ' ' || c == '\t';
        if (space && !out.empty() && out.back() == ' ') continue;
        out += space ? ' ' : c;
    }
    return out;
}

// The first and last lines of text of a page (one, on a page of one line).
std::vector<std::string> edgeLines(const std::string& page) {
    const std::vector<std::string_view> lines = splitLines(page);
    std::vector<std::string> edges;
    for (const std::size_t i : firstTextLines(lines, 1)) edges.push_back(collapsed(lines[i]));
    for (const std::size_t i : lastTextLines(lines, 1))
        if (edges.empty() || collapsed(lines[i]) != edges.front())
            edges.push_back(collapsed(lines[i]));
    return edges;
}

void addWords(std::string_view text, std::unordered_map<std::string, std::size_t>& words) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int64_t>(text.size());
    std::string word;
    for (std::int64_t i = 0; i <= size;) {
        UChar32 c = -1;
        const std::int64_t at = i;
        if (i < size)
            U8_NEXT(bytes, i, size, c);
        else
            ++i;
        if (c >= 0 && (u_isalnum(c) || (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0)) {
            word.append(
                text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(i - at)));
        } else if (!word.empty()) {
            ++words[word];
            word.clear();
        }
    }
}

double medianCleaningMilliseconds(const std::vector<std::string>& rawPages) {
    std::vector<double> times;
    for (int run = 0; run < kTimedRuns; ++run) {
        std::vector<std::string> pages = rawPages;
        const auto start = std::chrono::steady_clock::now();
        cleanPages(pages, CleaningSteps::all());
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: clean_check PDFTOTEXT_TEXT RAW_EDIT_FILE CLEAN_EDIT_FILE\n";
        return 2;
    }
    const std::vector<std::string> peer = formFeedPages(argv[1]);
    const std::vector<std::string> raw = editFilePages(argv[2]);
    const std::vector<std::string> cleaned = editFilePages(argv[3]);
    if (raw.size() != cleaned.size()) {
        std::cerr << "clean_check: the cleaned edit file has " << cleaned.size()
                  << " pages, the raw one " << raw.size() << "\n";
        return 1;
    }
    bool passed = true;

    std::map<std::string, std::size_t> before, after;
    std::map<std::string, std::vector<std::size_t>> pagesOf;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        for (const std::string& line : edgeLines(raw[i])) {
            ++before[line];
            pagesOf[line].push_back(i);
        }
    }
    // The most pages of one run where each is at most 2 pages from the one before.
    const auto longestRun = [](const std::vector<std::size_t>& pages) {
        std::size_t longest = 0, run = 0;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            run = i > 0 && pages[i] - pages[i - 1] <= 2 ? run + 1 : 1;
            longest = std::max(longest, run);
        }
        return longest;
    };
    for (const std::string& page : cleaned)
        for (const std::string& line : edgeLines(page)) ++after[line];
    std::size_t heads = 0, headsLeft = 0, bodyLeft = 0;
    std::cout << "running heads and feet of the original (first or last line of " << kHeadPages
              << "+ pages): pages before -> after cleaning\n";
    for (const auto& [line, pages] : before) {
        if (pages < kHeadPages || !hasLetter(line)) continue;
        ++heads;
        const std::size_t left = after.contains(line) ? after.at(line) : 0;
        const bool ok = left <= kMostPagesLeft;
        const bool scattered = longestRun(pagesOf[line]) < 3;
        if (!ok && scattered) ++bodyLeft;
        if (!ok && !scattered) ++headsLeft;
        std::cout << "  "
                  << (ok          ? "ok  "
                      : scattered ? "BODY"
                                  : "LEFT")
                  << " " << pages << " -> " << left << "  \"" << line << "\""
                  << (!ok && scattered ? "  (left: never on 3 nearby pages)" : "") << "\n";
    }
    std::cout << "heads and feet: " << heads - headsLeft - bodyLeft << " of " << heads
              << " left on at most " << kMostPagesLeft << " pages";
    if (bodyLeft > 0) std::cout << "; " << bodyLeft << " scattered, kept as body text";
    std::cout << "\n";
    if (headsLeft > 0) passed = false;

    std::unordered_map<std::string, std::size_t> peerWords, ourWords;
    for (const std::string& page : peer) {
        const std::vector<std::string_view> lines = splitLines(page);
        const std::vector<std::size_t> first = firstTextLines(lines, 1);
        const std::vector<std::size_t> last = lastTextLines(lines, 1);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if ((!first.empty() && i == first[0]) || (!last.empty() && i == last[0])) continue;
            addWords(lines[i], peerWords);
        }
    }
    for (const std::string& page : cleaned) addWords(page, ourWords);
    std::size_t total = 0, kept = 0;
    for (const auto& [word, count] : peerWords) {
        total += count;
        const auto ours = ourWords.find(word);
        kept += std::min(count, ours == ourWords.end() ? 0 : ours->second);
    }
    const double share = total == 0 ? 1.0 : static_cast<double>(kept) / static_cast<double>(total);
    std::cout << "body words of pdftotext kept: " << kept << " of " << total << " ("
              << share * 100.0 << "%, at least " << kLeastWordsKept * 100.0 << "% wanted)\n";
    if (share < kLeastWordsKept) passed = false;

    std::cout << "cleaning " << raw.size()
              << " pages in-process (all three steps): " << medianCleaningMilliseconds(raw)
              << " ms, median of " << kTimedRuns << "\n";
    std::cout << (passed ? "PASSED" : "FAILED") << "\n";
    return passed ? 0 : 1;
}
