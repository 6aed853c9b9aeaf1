#pragma once
// Page numbers printed at the top or bottom of a page: "12", "xii", "Page 12", "12 of 300",
// "- 12 -".

#include <optional>
#include <string_view>

namespace sorrelin {

struct PrintedPageNumber {
    int value = 0;
    bool roman = false;  // "xii" and "XII"; arabic and roman numbers are two sequences
};

// The number `line` stands for when it holds a page number and nothing else, in one of the
// forms above (case, surrounding white space and dashes do not matter); nothing otherwise.
// Roman numerals are taken in one letter case and in their usual form only, so that words
// such as "mix" or "civil" are not read as numbers.
std::optional<PrintedPageNumber> parsePageNumber(std::string_view line);

}  // namespace sorrelin
