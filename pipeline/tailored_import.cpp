/*
 * Runs one import from PDF to edit file. The extracted pages sit in one vector that cleaning and
 * chapter marking change in place, while the outcome collects what each step reports.
 */
#include "pipeline/tailored_import.h"

#include <vector>

#include "pipeline/outline_chapters.h"
#include "pipeline/page_extraction.h"
#include "pipeline/pipeline.h"
#include "platform/pdf/pdf_outline.h"

namespace sorrelin {

ImportOutcome importTailored(const std::string& pdf, const std::string& editFile,
                             const ImportChoices& choices) {
    checkEditFileIsNotTheDocument(pdf, editFile);
    const unsigned workers = choices.workers ? *choices.workers : defaultImportWorkers(pdf);
    std::vector<std::string> pages = extractPages(pdf, workers, choices.pages);

    ImportOutcome outcome;
    outcome.pages = pages.size();
    outcome.cleaning = cleanPages(pages, choices.cleaning);
    // After cleaning, so the markers are never taken for a page's first line.
    if (choices.outlineLevel > 0) {
        const std::vector<platform::OutlineEntry> outline =
            platform::readOutline(pdf, choices.outlineLevel);
        outcome.hasOutline = !outline.empty();
        std::vector<int> starts;
        // Entries without a page are skipped. Outline indices count from 0 over the whole PDF,
        // `first` from 1: with pages from 11 on, index 14 becomes 14 - 10 = 4. An entry before the
        // range comes out negative.
        for (const platform::OutlineEntry& entry : outline)
            if (entry.pageIndex) starts.push_back(*entry.pageIndex - (choices.pages.first - 1));
        outcome.chapterMarkers = markChapterStarts(pages, starts);
    }
    outcome.earlierEditFileKeptAs = toTextEditor(pages, editFile);
    return outcome;
}

}  // namespace sorrelin
