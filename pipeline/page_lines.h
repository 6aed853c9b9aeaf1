#pragma once
// A page's text seen as lines, for the cleaning steps that look at the lines a page starts and
// ends with and take some of them away.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorrelin {

// How many lines with text, at each end of a page, may be a running head, a running foot or a
// page number: a head and the page number often sit on lines of their own, one above the
// other.
inline constexpr std::size_t kEdgeLines = 2;

// The lines of `page`, cut at each '\n' (which belongs to no line). The text after the last
// '\n' is the last line, empty when the page ends with a line break. The views point into
// `page`.
std::vector<std::string_view> splitLines(std::string_view page);

// A line holding nothing but white space: it separates blocks of text and is never a head,
// a foot or a page number.
bool isBlankLine(std::string_view line);

// The indices of the first `count` lines that are not blank, top down, and of the last
// `count`, bottom up. On a page with fewer such lines the two overlap.
std::vector<std::size_t> firstTextLines(const std::vector<std::string_view>& lines,
                                        std::size_t count);
std::vector<std::size_t> lastTextLines(const std::vector<std::string_view>& lines,
                                       std::size_t count);

// `page` without the lines whose flag in `removed` is set (one flag per line of
// splitLines(page)). Where lines went at the top, the blank lines that separated them from the
// rest go too, so the page starts with its first kept line; where lines went at the bottom,
// the page ends with its last kept line followed by the white space the page ended with
// before. Everything else is kept byte for byte. A page whose every line with text went is
// empty.
std::string withoutLines(std::string_view page, const std::vector<std::string_view>& lines,
                         const std::vector<bool>& removed);

}  // namespace sorrelin
