/*
 * Cuts a page into lines, finds the lines with text at either end, and puts the page together
 * again without the flagged ones. Lines and flags are matched by index, so both vectors must have
 * the same length. The lines are views that borrow the page's characters: the page must outlive
 * them, and withoutLines must be given the very string they were cut from.
 */
#include "pipeline/page_lines.h"

#include <optional>

#include "pipeline/white_space.h"

namespace sorrelin {

namespace {

std::optional<std::size_t> firstKept(const std::vector<std::string_view>& lines,
                                     const std::vector<bool>& removed) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!removed[i] && !isBlankLine(lines[i])) return i;
    return std::nullopt;
}

std::optional<std::size_t> lastKept(const std::vector<std::string_view>& lines,
                                    const std::vector<bool>& removed) {
    // The test comes before the decrement, so the body sees size - 1 down to 0 and an empty vector
    // gives no pass.
    for (std::size_t i = lines.size(); i-- > 0;)
        if (!removed[i] && !isBlankLine(lines[i])) return i;
    return std::nullopt;
}

// Where the white space that ends the page begins: just after its last line with text.
std::size_t endOfText(std::string_view page, const std::vector<std::string_view>& lines) {
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (!isBlankLine(lines[i])) {
            const std::string_view line = lines[i];
            // The offset comes from subtracting pointers, which holds only while `line` points
            // into `page`. In "a\nb\n\n" the line "b" starts at 2, so the result is 3.
            return static_cast<std::size_t>(line.data() - page.data()) + line.size();
        }
    }
    return 0;
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view page) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = page.find('\n', start)) != std::string_view::npos; start = end + 1)
        lines.push_back(page.substr(start, end - start));
    // Added even when empty, so the result has at least one line and size() - 1 is a valid index.
    lines.push_back(page.substr(start));
    return lines;
}

bool isBlankLine(std::string_view line) { return trimWhiteSpace(line).empty(); }

std::vector<std::size_t> firstTextLines(const std::vector<std::string_view>& lines,
                                        std::size_t count) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < lines.size() && found.size() < count; ++i)
        if (!isBlankLine(lines[i])) found.push_back(i);
    return found;
}

std::vector<std::size_t> lastTextLines(const std::vector<std::string_view>& lines,
                                       std::size_t count) {
    std::vector<std::size_t> found;
    for (std::size_t i = lines.size(); i-- > 0 && found.size() < count;)
        if (!isBlankLine(lines[i])) found.push_back(i);
    return found;
}

std::string withoutLines(std::string_view page, const std::vector<std::string_view>& lines,
                         const std::vector<bool>& removed) {
    const std::optional<std::size_t> first = firstKept(lines, removed);
    if (!first) return {};
    // Safe to dereference: firstKept found a line, so the search from the other end finds one too.
    const std::size_t last = *lastKept(lines, removed);
    bool removedAbove = false, removedBelow = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!removed[i]) continue;
        if (i < *first) removedAbove = true;
        if (i > last) removedBelow = true;
    }
    const std::size_t from = removedAbove ? *first : 0;
    const std::size_t to = removedBelow ? last : lines.size() - 1;

    std::string kept;
    kept.reserve(page.size());
    // A flag rather than kept.empty(), since the first line copied may be blank and its line break
    // must still be written.
    bool firstOut = true;
    for (std::size_t i = from; i <= to; ++i) {
        if (removed[i]) continue;
        if (!firstOut) kept += '\n';
        kept.append(lines[i]);
        firstOut = false;
    }
    // Measured from the last text line of the page as it was, removed or not. "Text\n\n12\n"
    // without its "12" keeps "Text" and the final "\n".
    if (removedBelow) kept.append(page.substr(endOfText(page, lines)));
    return kept;
}

}  // namespace sorrelin
