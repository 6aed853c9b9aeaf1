#pragma once
// The work behind each sub-command, given options that are already checked: what the desktop
// program's buttons do, with the same console lines.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/session.h"
#include "pipeline/tailored_import.h"
#include "platform/cancellation.h"
#include "platform/errors.h"

namespace sorrelin::cli {

// A command line that is wrong in a way only the work can find out (a chapter number beyond
// the last chapter): reported like any usage error, with exit status 2.
class UsageError : public InvalidInput {
public:
    using InvalidInput::InvalidInput;
};

// A conversion stopped by a signal: which chapters were done, for the one line the user gets.
class ConversionInterrupted : public Error {
public:
    ConversionInterrupted(int signal, const std::string& message)
        : Error(message), signal_(signal) {}
    int signal() const { return signal_; }

private:
    int signal_;
};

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
    // How many chapters the offline voice speaks at once; unset: one per core, up to 8.
    std::optional<unsigned> speechJobs;
    std::optional<int> wordsPerMinute;                 // the offline voice's rate
    std::optional<std::vector<std::size_t>> chapters;  // chapter numbers from 1; unset: all
    bool force = false;                                // speak chapters whose file is unchanged too
    std::optional<std::string> title;                  // the tags' album
    std::optional<std::string> author;                 // the tags' artist
    // The tags' front cover: this picture; else, when converting from a PDF, its first page;
    // else each file keeps the cover it had. noCover: none.
    std::optional<std::string> coverImage;
    bool noCover = false;
};

struct ChaptersOptions {
    std::optional<std::string> pdf;  // imported into the edit file first when given
    ImportJobs importJobs;
    ImportChoices importChoices;              // how it is imported, its workers included
    std::optional<std::string> replacements;  // a file of patterns applied before listing
    std::string editFile = kDefaultEditFile;
    int pagesPerChapter = kDefaultPagesPerChapter;
    bool json = false;
    // Which voice the spoken lengths are estimated for.
    std::optional<std::string> speechEngine;
    std::string language = kDefaultLanguage;
    std::optional<int> wordsPerMinute;
};

// "Select File": "<pdf> selected.", the import into the edit file, "Finished importing.".
void importBook(const std::string& pdf, const std::string& editFile, const Console& console,
                ImportJobs jobs = {});

// "Convert": the edit file's chapters spoken into numbered, tagged MP3 files, keeping those that
// are unchanged. `progress` receives the progress line, shown only when `showProgress` is set.
// With `cancel`, SIGINT, SIGTERM and SIGHUP request it while chapters are spoken, and the
// conversion then throws ConversionInterrupted soon after.
void convertBook(const ConvertOptions& options, const Console& console, std::ostream& progress,
                 bool showProgress, platform::CancelToken* cancel = nullptr);

// The chapters that a conversion would speak, listed on `out` without speaking them.
void listChapters(const ChaptersOptions& options, const Console& console, std::ostream& out);

}  // namespace sorrelin::cli
