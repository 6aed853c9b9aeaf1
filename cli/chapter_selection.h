#pragma once
// The chapters a user names on the command line: "3,5-7" is chapters 3, 5, 6 and 7.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace sorrelin::cli {

// The chapter numbers (from 1) of a list of numbers and ranges, in increasing order without
// repeats; nothing when `text` is not such a list. A range runs from its first number to its
// last, which may not be smaller.
std::optional<std::vector<std::size_t>> parseChapterList(const std::string& text);

// Why `text` is no chapter list, for the usage error; empty when it is one.
std::string chapterListProblem(const std::string& text);

}  // namespace sorrelin::cli
