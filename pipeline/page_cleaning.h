#pragma once
// What a listener should not hear, taken out of the imported pages: running heads and feet,
// page numbers, and hyphens of words broken at line ends. Opt-in, and only through
// sorrelin-cli: the window's import keeps the text as extracted.

#include <cstddef>
#include <string>
#include <vector>

namespace sorrelin {

struct CleaningSteps {
    bool runningHeads = false;
    bool pageNumbers = false;
    bool brokenWords = false;

    static CleaningSteps all() { return {true, true, true}; }
    bool any() const { return runningHeads || pageNumbers || brokenWords; }
};

struct CleaningReport {
    std::size_t runningHeads = 0;  // lines removed
    std::size_t pageNumbers = 0;   // lines removed
    std::size_t joinedWords = 0;   // words no longer broken across lines
    std::size_t keptHyphens = 0;   // of those, the ones that kept their hyphen
};

// Cleans every page in place with the steps chosen, heads first, then page numbers, then broken
// words (whose dictionary is the text left by the first two). Lines are never reflowed and no
// page is added or removed, so page k is still the PDF's page k; a page may become empty.
CleaningReport cleanPages(std::vector<std::string>& pages, const CleaningSteps& steps);

// The console line that reports it, naming only the steps chosen:
// "Removed 231 running heads, 236 page numbers; joined 418 words broken at line ends."
std::string describeCleaning(const CleaningReport& report, const CleaningSteps& steps);

}  // namespace sorrelin
