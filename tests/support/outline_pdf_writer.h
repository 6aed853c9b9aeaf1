#pragma once
// Real PDFs with an outline (bookmarks), drawn through cairo's PDF surface, whose outline API
// writes entries with page destinations as a PDF viewer's side panel shows them.

#include <string>
#include <vector>

namespace sorrelin::test {

struct OutlineItem {
    std::string title;
    int page = 1;   // from 1
    int level = 1;  // 1 for the top level; an item of level 2 goes under the last one of level 1
};

// Writes a PDF like writePdf, one page per entry of `pages` ('\n' starts a line), with
// `outline` as its bookmarks. Throws std::runtime_error on failure.
void writePdfWithOutline(const std::string& path, const std::vector<std::string>& pages,
                         const std::vector<OutlineItem>& outline);

}  // namespace sorrelin::test
