#include "cli/actions.h"

#include <ostream>

#include "cli/chapter_listing.h"
#include "cli/import_choices.h"
#include "cli/progress_line.h"
#include "pipeline/outline_chapters.h"
#include "pipeline/pipeline.h"
#include "pipeline/replacements.h"
#include "platform/errors.h"
#include "platform/home_directory.h"
#include "platform/speech/speech_engines.h"

namespace sorrelin::cli {

namespace {

std::string outputFolderInHome() {
    const std::string home = platform::homeDirectory();
    if (home.empty())
        throw IoError(
            "Cannot determine the home directory, whose \"Downloads\" folder is the default "
            "output folder: give the output folder with --out DIR, or set HOME.");
    return defaultOutputFolder(home);
}

// Unlike the window, which says "Converted!" for any number of files, the terminal tool fails
// when there is nothing to speak, so that a script learns that no audio was made.
std::string noPagesMessage(const std::string& editFile) {
    return "The edit file \"" + editFile +
           "\" holds no pages, so there is nothing to convert: each page ends with a " +
           std::string(kPageMarker) +
           " marker after the header block, and an empty file, or one whose header or markers "
           "were deleted, has none. Import the PDF again (sorrelin-cli import BOOK.pdf), or put "
           "the markers back.";
}

// The environment's choice of engine, overridden by the command line.
platform::SpeechSettings speechSettings(const ConvertOptions& options) {
    platform::SpeechSettings settings = platform::speechSettingsFromEnvironment();
    if (options.speechEngine) {
        settings.engine = *options.speechEngine;
        settings.engineVariable.clear();
    }
    if (options.speechUrl) settings.serviceUrl = *options.speechUrl;
    return settings;
}

std::optional<Replacements> loadReplacements(const std::optional<std::string>& fileName) {
    if (!fileName) return std::nullopt;
    return Replacements::load(*fileName);
}

}  // namespace

void Console::line(const std::string& text) const {
    if (!quiet) out << text << std::endl;
}

void Console::notice(const std::string& text) const {
    if (err != nullptr) *err << text << std::endl;
}

void importBook(const std::string& pdf, const std::string& editFile, const Console& console,
                ImportJobs jobs) {
    console.line(selectedLine(pdf));
    checkEditFileIsNotTheDocument(pdf, editFile);
    // The whole document is read before the edit file is touched, so a PDF that cannot be read
    // leaves the user's edit file as it was.
    const std::vector<std::string> pages = jobs ? openPDF(pdf, *jobs) : openPDF(pdf);
    if (const auto kept = toTextEditor(pages, editFile)) console.notice(keptEditFileLine(*kept));
    console.line(kFinishedImportingLine);
}

void convertBook(const ConvertOptions& options, const Console& console, std::ostream& progress,
                 bool showProgress) {
    // Settled before any work, so a missing home directory fails before the edit file changes.
    const std::string outputFolder =
        options.outputFolder ? *options.outputFolder : outputFolderInHome();
    // Read before the import too, so a mistake in it changes nothing.
    const std::optional<Replacements> replacements = loadReplacements(options.replacements);
    if (options.pdf) importBook(*options.pdf, options.editFile, console, options.importChoices);

    console.line(convertingLine(options.language));
    std::vector<std::string> chapters = fromTextEditor(options.editFile, options.pagesPerChapter);
    if (chapters.empty()) throw InvalidInput(noPagesMessage(options.editFile));
    if (replacements) replacements->applyToAll(chapters);
    const std::unique_ptr<platform::SpeechClient> client =
        platform::makeSpeechClient(speechSettings(options));
    {
        ProgressLine line(progress, showProgress);
        line.update(0, chapters.size());
        audioConvert(chapters, outputFolder, options.language, *client,
                     [&line](std::size_t done, std::size_t total) { line.update(done, total); });
    }  // the progress line ends here, before the closing line goes out
    console.line(kConvertedLine);
}

void listChapters(const ChaptersOptions& options, const Console& console, std::ostream& out) {
    // With --json, standard output carries the JSON document and nothing else.
    const Console importConsole{console.out, console.quiet || options.json, console.err};
    const std::optional<Replacements> replacements = loadReplacements(options.replacements);
    if (options.pdf)
        importBook(*options.pdf, options.editFile, importConsole, options.importChoices);

    std::vector<std::string> chapters = fromTextEditor(options.editFile, options.pagesPerChapter);
    if (replacements) replacements->applyToAll(chapters);
    const std::vector<ChapterEntry> entries = describeChapters(chapters);
    if (options.json)
        printJson(entries, out);
    else
        printListing(entries, out,
                     options.pagesPerChapter == kPagesPerChapterAtMarkersOnly
                         ? ChapterPreview::kFirstLine
                         : ChapterPreview::kFirstWords);
}

}  // namespace sorrelin::cli
