#pragma once
// The import's options beyond what "Select File" does: --clean, --outline, --outline-level,
// --from-page and --to-page, on every sub-command that imports a PDF.

#include <string>

#include "cli/actions.h"
#include "pipeline/tailored_import.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace sorrelin::cli {

// What the command line said, as CLI11 fills it in.
struct ImportChoiceArguments {
    std::string clean;  // "heads,numbers,hyphens" or a part of it; "all" for the bare flag
    bool outline = false;
    int outlineLevel = 1;
    int fromPage = 1;
    int toPage = 0;
};

// Adds the options to `command`. `pdf`, when given, is the positional BOOK.pdf that the
// options need (on convert and chapters, which import only when given one).
void addImportChoices(CLI::App& command, ImportChoiceArguments& arguments,
                      CLI::Option* pdf = nullptr);

// The choices `command` was given, after parsing.
ImportChoices importChoices(const CLI::App& command, const ImportChoiceArguments& arguments,
                            ImportJobs jobs);

// The import with those choices. Without any, exactly "Select File"'s import, byte for byte;
// with some, the same lines with one more for each step: what the cleaning took out, how many
// chapters the outline marked or that the PDF has none.
void importBook(const std::string& pdf, const std::string& editFile, const Console& console,
                const ImportChoices& choices);

}  // namespace sorrelin::cli
