// Chapter grouping: the edit file's pages, as the user left them, cut into the chapters that
// become one audio file each.

#include <string>
#include <string_view>
#include <vector>

#include "pipeline/pipeline.h"
#include "pipeline/white_space.h"
#include "platform/errors.h"

namespace sorrelin {

namespace {

// The pieces of `text` between the non-overlapping occurrences of `marker`, found left to
// right: k occurrences give k + 1 pieces, any of which may be empty. The views point into
// `text`.
std::vector<std::string_view> cutAt(std::string_view text, std::string_view marker) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t found; (found = text.find(marker, start)) != std::string_view::npos;
         start = found + marker.size()) {
        pieces.push_back(text.substr(start, found - start));
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

// The pages (everything between the first and the last page marker, the header block and the
// text after the last marker dropped), joined in order, with a chapter marker after every
// `pagesPerChapter`-th page. Built in one buffer of the final size, so a large file costs one
// pass.
std::string joinPagesWithChapterMarkers(const std::vector<std::string_view>& segments,
                                        int pagesPerChapter) {
    std::string joined;
    if (segments.size() < 3) return joined;  // fewer than two page markers: no page
    const std::size_t firstPage = 1, endOfPages = segments.size() - 1;
    const std::size_t pageCount = endOfPages - firstPage;
    const auto perChapter = static_cast<std::size_t>(pagesPerChapter);

    std::size_t size = (pageCount / perChapter) * kChapterMarker.size();
    for (std::size_t i = firstPage; i < endOfPages; ++i) size += segments[i].size();
    joined.reserve(size);

    for (std::size_t i = firstPage; i < endOfPages; ++i) {
        joined.append(segments[i]);
        const std::size_t pageNumber = i - firstPage + 1;
        if (pageNumber % perChapter == 0) joined.append(kChapterMarker);
    }
    return joined;
}

}  // namespace

std::vector<std::string> fromTextEditor(const std::string& fileName, int pagesPerChapter) {
    if (pagesPerChapter < 1)
        throw InvalidInput("Cannot group the pages of \"" + fileName +
                           "\" into chapters: the pages per audio file must be at least 1, not " +
                           std::to_string(pagesPerChapter) + ". Choose 1 to 10 in Settings.");

    const std::vector<std::string> content = openTXT(fileName);
    const std::string joined =
        joinPagesWithChapterMarkers(cutAt(content.front(), kPageMarker), pagesPerChapter);

    std::vector<std::string_view> pieces = cutAt(joined, kChapterMarker);
    // Only an empty last piece goes: it stands after a final chapter marker, or it is all
    // there is when the file has no page. Every other piece keeps its position, even empty.
    if (pieces.back().empty()) pieces.pop_back();

    std::vector<std::string> chapters;
    chapters.reserve(pieces.size());
    for (const std::string_view piece : pieces) chapters.emplace_back(trimWhiteSpace(piece));
    return chapters;
}

}  // namespace sorrelin
