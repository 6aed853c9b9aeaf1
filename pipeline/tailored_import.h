#pragma once
// The import with the terminal tool's choices: some pages only, cleaned, with chapter markers
// from the outline. It writes an edit file of the same format as the window's import, so the
// user still reads and corrects every word before it is spoken.

#include <cstddef>
#include <optional>
#include <string>

#include "pipeline/page_cleaning.h"
#include "pipeline/page_range.h"

namespace sorrelin {

struct ImportChoices {
    std::optional<unsigned> workers;  // threads reading pages; unset: as openPDF chooses
    PageRange pages;
    CleaningSteps cleaning;
    int outlineLevel = 0;  // 0: no chapter markers; 1: top-level entries; 2: and the next level

    bool tailorsImport() const {
        return !pages.isWholeDocument() || cleaning.any() || outlineLevel > 0;
    }
};

struct ImportOutcome {
    std::size_t pages = 0;  // pages in the edit file
    CleaningReport cleaning;
    bool hasOutline = false;
    std::size_t chapterMarkers = 0;  // put from the outline
    // Where the earlier edit file was kept, when the import replaced one that differed.
    std::optional<std::string> earlierEditFileKeptAs;
};

// Reads the chosen pages of `pdf`, cleans them, marks the outline's chapters and only then
// writes `editFile`, so a failure at any step leaves the edit file as it was. A PDF without an
// outline is imported without chapter markers (`hasOutline` tells). An edit file that is the PDF
// itself is refused before anything is read. The outline's entries are
// put on the pages they lead to, counted as if the PDF had only the pages chosen.
ImportOutcome importTailored(const std::string& pdf, const std::string& editFile,
                             const ImportChoices& choices);

}  // namespace sorrelin
