/*
 * Turns a list such as "3,5-7" into sorted, distinct chapter numbers, or explains why it cannot.
 */
#include "cli/chapter_selection.h"

#include <algorithm>
#include <set>

namespace sorrelin::cli {

namespace {

// More chapters than any edit file holds; keeps the numbers and a range's size bounded.
constexpr std::size_t kMaxChapterNumber = 1'000'000;

std::optional<std::size_t> numberOf(const std::string& text) {
    // Seven characters are enough for 1000000, and the limit keeps std::stoul from overflowing.
    // Signs and spaces are refused as well.
    if (text.empty() || text.size() > 7 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::size_t number = std::stoul(text);
    if (number < 1 || number > kMaxChapterNumber) return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::vector<std::size_t>> parseChapterList(const std::string& text) {
    std::set<std::size_t> chosen;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t dash = item.find('-');
        // Without a dash, substr takes the whole item and "3" becomes the range 3 to 3. "5-" fails
        // on its empty end, "1-2-3" on the dash left in "2-3".
        const auto first = numberOf(item.substr(0, dash));
        const auto last = dash == std::string::npos ? first : numberOf(item.substr(dash + 1));
        if (!first || !last || *last < *first) return std::nullopt;
        for (std::size_t number = *first; number <= *last; ++number) chosen.insert(number);
        if (comma == std::string::npos) break;
        // After a trailing comma, start equals the text's size, which substr allows; the empty
        // item is then refused.
        start = comma + 1;
    }
    return std::vector<std::size_t>(chosen.begin(), chosen.end());
}

std::string chapterListProblem(const std::string& text) {
    if (parseChapterList(text)) return {};
    return "\"" + text + "\" is not a list of chapter numbers from 1 and ranges, such as 3,5-7";
}

}  // namespace sorrelin::cli
