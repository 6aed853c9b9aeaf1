/*
 * Turns a range of pages counted from 1, last page included, into indices from 0 whose end is one
 * past the last page. A range that does not fit throws PageRangeError.
 */
#include "pipeline/page_range.h"

namespace sorrelin {

namespace {

std::string pagesOf(int pageCount) {
    return pageCount == 1 ? "1 page" : std::to_string(pageCount) + " pages";
}

}  // namespace

PageIndices resolvePageRange(const PageRange& range, int pageCount, const std::string& fileName) {
    if (range.isWholeDocument()) return {0, pageCount};  // a document without pages too
    const std::string has = "\"" + fileName + "\" has " + pagesOf(pageCount);
    if (range.first < 1)
        throw PageRangeError("The first page to import must be 1 or more, not " +
                             std::to_string(range.first) + ".");
    // Checked before the page count, so 9 to 5 is reported as reversed even for a document of 3
    // pages.
    if (range.last && *range.last < range.first)
        throw PageRangeError("The last page to import (" + std::to_string(*range.last) +
                             ") comes before the first (" + std::to_string(range.first) + ").");
    if (range.first > pageCount)
        throw PageRangeError("Cannot import from page " + std::to_string(range.first) + ": " + has +
                             ".");
    if (range.last && *range.last > pageCount)
        throw PageRangeError("Cannot import up to page " + std::to_string(*range.last) + ": " +
                             has + ".");
    // Pages 3 to 5 become {2, 5}; an open range ends at the page count.
    return {range.first - 1, range.last ? *range.last : pageCount};
}

}  // namespace sorrelin
