#pragma once
// Chapters where the book has them: a chapter marker at the first page of each outline entry,
// so that grouping cuts the audio files there instead of every few pages.

#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace sorrelin {

// The pages per chapter that leaves only the chapter markers to cut: "--pages all".
inline constexpr int kPagesPerChapterAtMarkersOnly = INT_MAX;

// Puts "<chapter>" and a newline at the start of each page in `chapterStarts` (indices into
// `pages`, from 0), once a page however many entries lead there. The first page gets none,
// since the text before it would be an empty chapter, and indices outside `pages` are passed
// over. Returns how many markers it put.
std::size_t markChapterStarts(std::vector<std::string>& pages,
                              const std::vector<int>& chapterStarts);

}  // namespace sorrelin
