#pragma once
// The page numbers printed on a document's pages, found by their running in sequence.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sorrelin {

// Marks in `removed` (one flag per line of every page) the lines among the first and last
// kEdgeLines lines with text of each page that hold only a page number (parsePageNumber) in
// sequence with the page numbers of kPageNumberNeighbours other pages at most
// kPageNumberReach pages away: page p + k shows the number n + k. A lone number that fits no
// sequence, such as a cell of a table that happens to end a page, stays. Arabic and roman numbers
// make two sequences. Returns how many lines it marked.
inline constexpr std::size_t kPageNumberReach = 10;
inline constexpr std::size_t kPageNumberNeighbours = 2;

std::size_t markPageNumbers(const std::vector<std::vector<std::string_view>>& pageLines,
                            std::vector<std::vector<bool>>& removed);

}  // namespace sorrelin
