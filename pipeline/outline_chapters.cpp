/*
 * Writes chapter markers into the page texts: valid page indices are collected first, then a
 * marker is inserted before the text of each.
 */
#include "pipeline/outline_chapters.h"

#include <set>

#include "pipeline/pipeline.h"

namespace sorrelin {

std::size_t markChapterStarts(std::vector<std::string>& pages,
                              const std::vector<int>& chapterStarts) {
    // The set merges repeats, so {3, 3, 7} gives two markers in ten pages.
    std::set<int> starts;
    for (const int page : chapterStarts)
        if (page > 0 && static_cast<std::size_t>(page) < pages.size()) starts.insert(page);
    for (const int page : starts)
        pages[static_cast<std::size_t>(page)].insert(0, std::string(kChapterMarker) + "\n");
    return starts.size();
}

}  // namespace sorrelin
