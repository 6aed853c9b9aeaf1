/*
 * Runs the chosen cleaning steps over the pages and words the report on them. The two line steps
 * only set flags, in one table they share, and the pages are then rebuilt once without the flagged
 * lines. Word joining comes after that, on the rebuilt text.
 */
#include "pipeline/page_cleaning.h"

#include <string_view>

#include "pipeline/hyphen_joining.h"
#include "pipeline/page_lines.h"
#include "pipeline/page_number_lines.h"
#include "pipeline/running_heads.h"

namespace sorrelin {

namespace {

// Both line steps look at the pages as they came from the PDF, so a page number under a head
// is found whether or not the head goes too.
void removeEdgeLines(std::vector<std::string>& pages, const CleaningSteps& steps,
                     CleaningReport& report) {
    // These views point into the strings of `pages`, which must stay unchanged until the marking
    // steps and withoutLines have read them.
    std::vector<std::vector<std::string_view>> lines;
    std::vector<std::vector<bool>> removed;
    lines.reserve(pages.size());
    removed.reserve(pages.size());
    for (const std::string& page : pages) {
        lines.push_back(splitLines(page));
        removed.emplace_back(lines.back().size(), false);
    }
    if (steps.runningHeads) report.runningHeads = markRunningHeads(lines, removed);
    // Gets the flags the heads step has already set. markPageNumbers counts a line only when it
    // sets the flag itself, so a line taken as a head is not counted twice.
    if (steps.pageNumbers) report.pageNumbers = markPageNumbers(lines, removed);
    if (report.runningHeads == 0 && report.pageNumbers == 0) return;

    std::vector<std::string> cleaned;
    cleaned.reserve(pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i)
        cleaned.push_back(withoutLines(pages[i], lines[i], removed[i]));
    pages = std::move(cleaned);
}

std::string count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

CleaningReport cleanPages(std::vector<std::string>& pages, const CleaningSteps& steps) {
    CleaningReport report;
    if (steps.runningHeads || steps.pageNumbers) removeEdgeLines(pages, steps, report);
    if (steps.brokenWords) {
        const HyphenJoining joining = joinBrokenWords(pages);
        report.joinedWords = joining.joined;
        report.keptHyphens = joining.keptHyphen;
    }
    return report;
}

// A chosen step is named even when it found nothing, as in "Removed 0 running heads.", while the
// kept hyphens are left out at zero.
std::string describeCleaning(const CleaningReport& report, const CleaningSteps& steps) {
    std::string removed;
    if (steps.runningHeads) removed = count(report.runningHeads, "running head", "running heads");
    if (steps.pageNumbers) {
        if (!removed.empty()) removed += ", ";
        removed += count(report.pageNumbers, "page number", "page numbers");
    }
    std::string line;
    if (!removed.empty()) line = "Removed " + removed;
    if (steps.brokenWords) {
        // The joining part starts the sentence when no line step was chosen, hence the two
        // spellings.
        line += line.empty() ? "Joined " : "; joined ";
        line += count(report.joinedWords, "word", "words") + " broken at line ends";
        if (report.keptHyphens > 0)
            line += " (" + std::to_string(report.keptHyphens) + " kept their hyphen)";
    }
    return line + ".";
}

}  // namespace sorrelin
