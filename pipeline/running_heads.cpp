#include "pipeline/running_heads.h"

#include <string>
#include <unordered_map>

#include "pipeline/letters.h"
#include "pipeline/page_lines.h"
#include "pipeline/page_numbers.h"
#include "pipeline/white_space.h"

namespace sorrelin {

namespace {

struct Occurrence {
    std::size_t page;
    std::size_t line;
};

// The text that stays the same from page to page: white space runs as one space, every run of
// digits as one '#', so "12 The Book" and "13 The Book" are one head.
std::string headKey(std::string_view line) {
    const std::string_view text = trimWhiteSpace(line);
    std::string key;
    key.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (key.empty() || key.back() != '#') key += '#';
        } else if (c == ' ' || c == '\t') {
            if (key.empty() || key.back() != ' ') key += ' ';
        } else {
            key += c;
        }
    }
    return key;
}

bool mayBeRunningHead(std::string_view line) { return hasLetter(line) && !parsePageNumber(line); }

// The occurrences of one text at one end of the pages, in page order, split into runs and
// marked when the runs hold most of them.
std::size_t markRuns(const std::vector<Occurrence>& found,
                     std::vector<std::vector<bool>>& removed) {
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // [first, end) into `found`
    std::size_t start = 0;
    std::size_t inRuns = 0;
    // Several lines of one page may share a text; they count as one page.
    const auto pagesIn = [&found](std::size_t from, std::size_t to) {
        std::size_t pages = 0;
        for (std::size_t i = from; i < to; ++i)
            if (i == from || found[i].page != found[i - 1].page) ++pages;
        return pages;
    };
    for (std::size_t i = 1; i <= found.size(); ++i) {
        if (i < found.size() && found[i].page - found[i - 1].page <= kRunningHeadMaxGap) continue;
        const std::size_t pages = pagesIn(start, i);
        if (pages >= kRunningHeadMinPages) {
            runs.emplace_back(start, i);
            inRuns += pages;
        }
        start = i;
    }
    const std::size_t allPages = pagesIn(0, found.size());
    if (inRuns == 0 || inRuns <= allPages - inRuns) return 0;

    std::size_t marked = 0;
    for (const auto& [from, to] : runs) {
        for (std::size_t i = from; i < to; ++i) {
            std::vector<bool>::reference flag = removed[found[i].page][found[i].line];
            if (!flag) {
                flag = true;
                ++marked;
            }
        }
    }
    return marked;
}

}  // namespace

std::size_t markRunningHeads(const std::vector<std::vector<std::string_view>>& pageLines,
                             std::vector<std::vector<bool>>& removed) {
    // Heads and feet are told apart: a title at the top of some pages and at the bottom of
    // others is no running head of either.
    std::unordered_map<std::string, std::vector<Occurrence>> heads, feet;
    for (std::size_t page = 0; page < pageLines.size(); ++page) {
        const std::vector<std::string_view>& lines = pageLines[page];
        for (const std::size_t line : firstTextLines(lines, kEdgeLines))
            if (mayBeRunningHead(lines[line])) heads[headKey(lines[line])].push_back({page, line});
        for (const std::size_t line : lastTextLines(lines, kEdgeLines))
            if (mayBeRunningHead(lines[line])) feet[headKey(lines[line])].push_back({page, line});
    }
    std::size_t marked = 0;
    for (const auto* end : {&heads, &feet})
        for (const auto& [key, found] : *end) marked += markRuns(found, removed);
    return marked;
}

}  // namespace sorrelin
