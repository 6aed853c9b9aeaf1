#pragma once
// Running heads and feet: the book's or the chapter's title repeated at the top or bottom of
// page after page.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sorrelin {

// Marks in `removed` (one flag per line of every page) the lines among the first and last
// kEdgeLines lines with text of each page that are running heads or feet, and returns how
// many it marked.
//
// A line is one when the same text, digits ignored, stands at the same end of a run of nearby
// pages, at least kRunningHeadMinPages of them with no more than kRunningHeadMaxGap pages
// from one to the next: a chapter's title on each of its pages, or on every other page when
// left and right pages carry different heads. Recurrence is judged within such runs, not over
// the whole book, so a head that changes with the chapter is found as well as the book's
// title. A text that also stands at that end outside such runs more often than inside them is
// body text that page breaks happen to leave there ("See also", "Syntax:") and stays
// everywhere; so do lines without a letter (a closing brace, a row of stars) and lines that
// are a page number alone, which are the page numbers' own step.
inline constexpr std::size_t kRunningHeadMinPages = 3;
inline constexpr std::size_t kRunningHeadMaxGap = 2;

std::size_t markRunningHeads(const std::vector<std::vector<std::string_view>>& pageLines,
                             std::vector<std::vector<bool>>& removed);

}  // namespace sorrelin
