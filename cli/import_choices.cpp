/*
 * Adds the import options to a CLI11 sub-command, turns what was parsed into ImportChoices and
 * runs the import with them. The order is fixed: addImportChoices binds the fields of the caller's
 * ImportChoiceArguments, so that object must stay alive through parsing, and importChoices is
 * meaningful only afterwards. importBook then takes either the plain import or the tailored one
 * and prints the lines about its outcome.
 */
#include "cli/import_choices.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "pipeline/session.h"

namespace sorrelin::cli {

namespace {

constexpr const char* kAllSteps = "all";

// "heads,numbers,hyphens", any of them, in any order; "all" for all three.
CleaningSteps cleaningSteps(const std::string& list) {
    if (list == kAllSteps) return CleaningSteps::all();
    CleaningSteps steps;
    std::istringstream items(list);
    for (std::string item; std::getline(items, item, ',');) {
        // An unknown item is passed over without a word, so the list has to have gone through
        // kCleaningSteps first. A new step name must be added both here and there. Repeats do no
        // harm, as "heads,heads" sets the same flag twice.
        if (item == "heads")
            steps.runningHeads = true;
        else if (item == "numbers")
            steps.pageNumbers = true;
        else if (item == "hyphens")
            steps.brokenWords = true;
        else if (item == kAllSteps)
            steps = CleaningSteps::all();
    }
    return steps;
}

// CLI11 takes an empty result as acceptance and any other text as the error to report.
const CLI::Validator kCleaningSteps(
    [](std::string& value) {
        // getline yields no item at all for an empty value, so the loop alone would accept it.
        if (value.empty()) return std::string("names no step: give heads, numbers or hyphens");
        std::istringstream items(value);
        for (std::string item; std::getline(items, item, ',');) {
            if (item != "heads" && item != "numbers" && item != "hyphens" && item != kAllSteps)
                return "\"" + item + "\" is no cleaning step: give heads, numbers or hyphens, " +
                       "separated by commas";
        }
        // getline gives no last empty item after a closing comma: "heads," passes the loop as just
        // "heads". An empty item in the middle, as in "heads,,numbers", is already refused there.
        if (value.back() == ',') return std::string("ends with a comma");
        return std::string();
    },
    "", "STEPS");

// With a null `pdf` the option stands alone; otherwise parsing fails when the option is given
// without the PDF.
CLI::Option* needingPdf(CLI::Option* option, CLI::Option* pdf) {
    return pdf != nullptr ? option->needs(pdf) : option;
}

}  // namespace

void addImportChoices(CLI::App& command, ImportChoiceArguments& arguments, CLI::Option* pdf) {
    // A flag with an optional value after "=": "--clean BOOK.pdf" must not take the book's
    // name for the list of steps.
    needingPdf(command
                   .add_flag("--clean{" + std::string(kAllSteps) + "}", arguments.clean,
                             "Take out running heads and feet, page numbers and the hyphens of "
                             "words broken at line ends; --clean=heads,numbers,hyphens (any of "
                             "them) for only some")
                   ->check(kCleaningSteps),
               pdf);
    needingPdf(command.add_flag("--outline", arguments.outline,
                                "Start a chapter (an audio file) at the first page of each "
                                "top-level entry of the PDF's outline (bookmarks)"),
               pdf);
    needingPdf(command
                   .add_option("--outline-level", arguments.outlineLevel,
                               "With --outline: how many levels of the outline start a chapter "
                               "(2: the entries under the top-level ones too); implies --outline")
                   ->type_name("N")
                   ->check(CLI::Range(1, 9)),
               pdf);
    needingPdf(command
                   .add_option("--from-page", arguments.fromPage,
                               "Import from this page of the PDF on (counted from 1)")
                   ->type_name("A")
                   ->check(CLI::PositiveNumber),
               pdf);
    needingPdf(command
                   .add_option("--to-page", arguments.toPage,
                               "Import up to this page of the PDF, included")
                   ->type_name("B")
                   ->check(CLI::PositiveNumber),
               pdf);
}

ImportChoices importChoices(const CLI::App& command, const ImportChoiceArguments& arguments,
                            ImportJobs jobs) {
    ImportChoices choices;
    choices.workers = jobs;
    // count() tells an option that was given from one left at its default, so anything not given
    // keeps the value ImportChoices starts with.
    if (command.count("--clean") > 0) choices.cleaning = cleaningSteps(arguments.clean);
    // The level wins over the bare flag: --outline-level=2 gives 2 with or without --outline,
    // while --outline alone gives 1.
    if (command.count("--outline-level") > 0)
        choices.outlineLevel = arguments.outlineLevel;
    else if (arguments.outline)
        choices.outlineLevel = 1;
    // The two ends are set independently. With only --from-page, the 0 in arguments.toPage is
    // never copied over the default end of the range.
    if (command.count("--from-page") > 0) choices.pages.first = arguments.fromPage;
    if (command.count("--to-page") > 0) choices.pages.last = arguments.toPage;
    return choices;
}

void importBook(const std::string& pdf, const std::string& editFile, const Console& console,
                const ImportChoices& choices) {
    if (!choices.tailorsImport()) {
        // This is the overload that takes the job count, not a recursive call; it prints its own
        // lines, hence the return before any are printed here.
        importBook(pdf, editFile, console, choices.workers);
        return;
    }
    console.line(selectedLine(pdf));
    // The lines below need the outcome, so if this throws, only the selected line has been
    // printed.
    const ImportOutcome outcome = importTailored(pdf, editFile, choices);
    if (outcome.earlierEditFileKeptAs)
        console.notice(keptEditFileLine(*outcome.earlierEditFileKeptAs));
    if (choices.cleaning.any()) console.line(describeCleaning(outcome.cleaning, choices.cleaning));
    // The last page is worked out from the number of pages imported, not from --to-page: first
    // page 5 with 10 pages gives "5 to 14". Zero pages would give "5 to 4", so the line is left
    // out then.
    if (!choices.pages.isWholeDocument() && outcome.pages > 0)
        console.line("Imported pages " + std::to_string(choices.pages.first) + " to " +
                     std::to_string(choices.pages.first + static_cast<int>(outcome.pages) - 1) +
                     ".");
    if (choices.outlineLevel > 0) {
        if (!outcome.hasOutline)
            console.line(pdf + " has no outline (bookmarks): no chapter markers added.");
        else
            console.line("Marked " + std::to_string(outcome.chapterMarkers) +
                         (outcome.chapterMarkers == 1 ? " chapter" : " chapters") +
                         " from the outline.");
    }
    console.line(kFinishedImportingLine);
}

}  // namespace sorrelin::cli
