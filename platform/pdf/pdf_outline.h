#pragma once
// A PDF's outline (its bookmarks): the entries a reader's side panel lists, each with the page
// it leads to. Read with qpdf, whose outline helper resolves every form of destination
// (explicit, named, through a GoTo action); poppler's C++ interface gives titles only.

#include <optional>
#include <string>
#include <vector>

namespace sorrelin::platform {

struct OutlineEntry {
    std::string title;             // UTF-8
    int level = 1;                 // 1 for a top-level entry, 2 for one under it, ...
    std::optional<int> pageIndex;  // from 0; none when the entry leads to no page of this PDF
};

// The entries of the outline of the PDF at `fileName` down to `deepestLevel` (1 for the top
// level alone), in the outline's order, each followed by the entries under it. Empty for a
// PDF without an outline. Throws InvalidInput naming the file when qpdf cannot read it, and
// IoError when it cannot be opened.
std::vector<OutlineEntry> readOutline(const std::string& fileName, int deepestLevel);

}  // namespace sorrelin::platform
