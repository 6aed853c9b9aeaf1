#include "pipeline/page_number_lines.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "pipeline/page_lines.h"
#include "pipeline/page_numbers.h"

namespace sorrelin {

namespace {

struct Candidate {
    std::size_t page;
    std::size_t line;
};

// Numbers in one sequence share the difference between the number printed and the page's
// position, and their kind.
using Sequence = std::pair<bool, std::int64_t>;

}  // namespace

std::size_t markPageNumbers(const std::vector<std::vector<std::string_view>>& pageLines,
                            std::vector<std::vector<bool>>& removed) {
    std::map<Sequence, std::vector<Candidate>> sequences;
    for (std::size_t page = 0; page < pageLines.size(); ++page) {
        const std::vector<std::string_view>& lines = pageLines[page];
        std::set<std::size_t> edges;
        for (const std::size_t line : firstTextLines(lines, kEdgeLines)) edges.insert(line);
        for (const std::size_t line : lastTextLines(lines, kEdgeLines)) edges.insert(line);
        for (const std::size_t line : edges) {
            if (const auto number = parsePageNumber(lines[line])) {
                const Sequence sequence{number->roman, static_cast<std::int64_t>(number->value) -
                                                           static_cast<std::int64_t>(page)};
                sequences[sequence].push_back({page, line});
            }
        }
    }

    std::size_t marked = 0;
    for (const auto& [sequence, found] : sequences) {
        // In page order: a number belongs to the sequence when two other pages of it are near,
        // since two numbers may line up by chance.
        for (std::size_t i = 0; i < found.size(); ++i) {
            const std::size_t page = found[i].page;
            std::set<std::size_t> nearPages;
            for (std::size_t j = i; j-- > 0 && page - found[j].page <= kPageNumberReach;)
                if (found[j].page != page) nearPages.insert(found[j].page);
            for (std::size_t j = i + 1;
                 j < found.size() && found[j].page - page <= kPageNumberReach; ++j)
                if (found[j].page != page) nearPages.insert(found[j].page);
            const bool near = nearPages.size() >= kPageNumberNeighbours;
            std::vector<bool>::reference flag = removed[page][found[i].line];
            if (near && !flag) {
                flag = true;
                ++marked;
            }
        }
    }
    return marked;
}

}  // namespace sorrelin
