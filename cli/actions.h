#pragma once
// The work behind each sub-command, given options that are already checked: what the desktop
// program's buttons do, with the same console lines.

#include <iosfwd>
#include <optional>
#include <string>

#include "pipeline/session.h"
#include "pipeline/tailored_import.h"

namespace sorrelin::cli {

// The console lines on standard output, which --quiet silences. Errors never go through here;
// notices that the user must not miss (an edit file kept aside) go to `err`, quiet or not.
struct Console {
    std::ostream& out;
    bool quiet = false;
    std::ostream* err = nullptr;
    void line(const std::string& text) const;
    void notice(const std::string& text) const;
};

// Threads that read a PDF's pages; unset: one per core the process may use.
using ImportJobs = std::optional<unsigned>;

struct ConvertOptions {
    std::optional<std::string> pdf;  // imported into the edit file first when given
    ImportJobs importJobs;
    ImportChoices importChoices;              // how it is imported, its workers included
    std::optional<std::string> replacements;  // a file of patterns applied before speaking
    std::string editFile = kDefaultEditFile;
    std::string language = kDefaultLanguage;
    int pagesPerChapter = kDefaultPagesPerChapter;
    std::optional<std::string> outputFolder;  // "Downloads" in the home directory when absent
    std::optional<std::string> speechEngine;  // SORRELIN_SPEECH, or the default engine
    std::optional<std::string> speechUrl;     // SORRELIN_SPEECH_URL, or the engine's default
};

struct ChaptersOptions {
    std::optional<std::string> pdf;  // imported into the edit file first when given
    ImportJobs importJobs;
    ImportChoices importChoices;              // how it is imported, its workers included
    std::optional<std::string> replacements;  // a file of patterns applied before listing
    std::string editFile = kDefaultEditFile;
    int pagesPerChapter = kDefaultPagesPerChapter;
    bool json = false;
};

// "Select File": "<pdf> selected.", the import into the edit file, "Finished importing.".
void importBook(const std::string& pdf, const std::string& editFile, const Console& console,
                ImportJobs jobs = {});

// "Convert": the edit file's chapters spoken into numbered MP3 files. `progress` receives the
// progress line, shown only when `showProgress` is set.
void convertBook(const ConvertOptions& options, const Console& console, std::ostream& progress,
                 bool showProgress);

// The chapters that a conversion would speak, listed on `out` without speaking them.
void listChapters(const ChaptersOptions& options, const Console& console, std::ostream& out);

}  // namespace sorrelin::cli
