/*
 * Carries out the terminal tool's import, conversion and chapter listing. An import turns a PDF
 * into an edit file; converting and listing may begin with that import, then read the edit file
 * back as chapters and apply the replacements, so both work on the same text. A conversion settles
 * its options first, gathers everything in one BookConversion and learns of each chapter through a
 * callback that feeds the counters, the progress line and the message for an interruption. Bad
 * options and unusable input leave as exceptions, and ordinary lines go through Console, which can
 * be quiet.
 */
#include "cli/actions.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <ostream>

#include "cli/chapter_listing.h"
#include "cli/import_choices.h"
#include "cli/progress_line.h"
#include "cli/stop_on_signal.h"
#include "pipeline/book_conversion.h"
#include "pipeline/letters.h"
#include "pipeline/outline_chapters.h"
#include "pipeline/pipeline.h"
#include "pipeline/replacements.h"
#include "platform/cover_image.h"
#include "platform/errors.h"
#include "platform/home_directory.h"
#include "platform/interruption.h"
#include "platform/pdf/cover_renderer.h"
#include "platform/speech/speech_engines.h"

namespace sorrelin::cli {

namespace {

// Called just when no output folder was given, so a run with --out works without a home directory.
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
    // Options that are absent leave the environment's value in place, so each field is overridden
    // on its own.
    platform::SpeechSettings settings = platform::speechSettingsFromEnvironment();
    if (options.speechEngine) {
        settings.engine = *options.speechEngine;
        // The engine now comes from the command line, so the variable's name is dropped along with
        // the environment's choice.
        settings.engineVariable.clear();
    }
    if (options.speechUrl) settings.serviceUrl = *options.speechUrl;
    if (options.wordsPerMinute) settings.wordsPerMinute = *options.wordsPerMinute;
    if (options.speechJobs) settings.chaptersAtOnce = *options.speechJobs;
    return settings;
}

// No file name gives an empty optional, which callers test before applying anything; a name that
// was given is loaded at once, so its errors surface here.
std::optional<Replacements> loadReplacements(const std::optional<std::string>& fileName) {
    if (!fileName) return std::nullopt;
    return Replacements::load(*fileName);
}

// "1-4, 6 and 9" for chapter numbers in increasing order.
std::string numberRanges(const std::vector<std::size_t>& numbers) {
    std::vector<std::string> ranges;
    for (std::size_t i = 0; i < numbers.size();) {
        // Stretches j to the last number of an unbroken run, then the outer loop resumes after it.
        // For 1, 2, 3, 4, 6, 9 the first run ends at index 3 and gives "1-4"; 6 and 9 each form a
        // run of one and get no dash.
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
        ranges.push_back(std::to_string(numbers[i]) +
                         (j > i ? "-" + std::to_string(numbers[j]) : std::string()));
        i = j + 1;
    }
    std::string text;
    // The last range is joined with " and ", earlier ones with commas; a single range stands
    // alone, and no numbers at all give an empty text.
    for (std::size_t i = 0; i < ranges.size(); ++i)
        text += (i == 0 ? "" : i + 1 == ranges.size() ? " and " : ", ") + ranges[i];
    return text;
}

// The interruption's usual line, with what was done and how to go on.
std::string interruptedMessage(int signal, const std::vector<std::size_t>& done, std::size_t chosen,
                               std::size_t total, bool force) {
    // With chapters 1 to 3 done, 5 chosen and 12 in the book, the middle reads "chapters 1-3 of 12
    // are done": the count shown is the whole book's, while the choice decides whether there is
    // anything to continue.
    std::string text = "interrupted by " + std::string(platform::signalName(signal)) +
                       "; no half-written file was left behind; ";
    if (done.empty())
        text += "no chapter was finished";
    else
        text += (done.size() == 1 ? "chapter " : "chapters ") + numberRanges(done) + " of " +
                std::to_string(total) + (done.size() == 1 ? " is" : " are") + " done";
    // The advice appears only while chosen chapters remain. After a forced run it says to leave
    // --force out, because continuing depends on finished chapters being kept.
    if (done.size() < chosen)
        text += force ? ", run the same command without --force to continue from there."
                      : ", run the same command again to continue from there.";
    else
        text += ".";
    return text;
}

// The positions (from 0) of the chapters chosen by number, each checked against the edit file.
std::vector<std::size_t> chosenPositions(const ConvertOptions& options, std::size_t total) {
    // An empty result also stands for "no choice made", so the caller looks at options.chapters to
    // tell how many chapters are meant.
    std::vector<std::size_t> positions;
    if (!options.chapters) return positions;
    for (const std::size_t number : *options.chapters) {
        // Chapter numbers count from 1 and must not be 0, which would wrap round in the unsigned
        // subtraction below. The order and any repetitions are passed on as given.
        if (number > total)
            throw UsageError("--chapters names chapter " + std::to_string(number) +
                             ", but the edit file " + options.editFile + " has " +
                             std::to_string(total) + (total == 1 ? " chapter" : " chapters") +
                             " of " + std::to_string(options.pagesPerChapter) +
                             (options.pagesPerChapter == 1 ? " page" : " pages") +
                             ". Run \"sorrelin-cli chapters\" to list them.");
        positions.push_back(number - 1);
    }
    return positions;
}

// Drops the folders and the last extension only: "books/part.one.pdf" gives "part.one".
std::string nameWithoutExtension(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. The two bytes
// C3 A9 of "é" count once, so accented text does not look longer than it is.
std::size_t codePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace

// Flushes each line, so it is out before a progress line or an error follows on another stream.
void Console::line(const std::string& text) const {
    if (!quiet) out << text << std::endl;
}

// Ignores quiet on purpose of its callers' notices: only a null error stream drops them.
void Console::notice(const std::string& text) const {
    if (err != nullptr) *err << text << std::endl;
}

void importBook(const std::string& pdf, const std::string& editFile, const Console& console,
                ImportJobs jobs) {
    console.line(selectedLine(pdf));
    // Has to come before the edit file is written, since the same path for both would put the
    // user's PDF at stake.
    checkEditFileIsNotTheDocument(pdf, editFile);
    // The whole document is read before the edit file is touched, so a PDF that cannot be read
    // leaves the user's edit file as it was.
    const std::vector<std::string> pages = jobs ? openPDF(pdf, *jobs) : openPDF(pdf);
    // A returned value means an earlier edit file was kept, which the user is told even in quiet
    // mode.
    if (const auto kept = toTextEditor(pages, editFile)) console.notice(keptEditFileLine(*kept));
    console.line(kFinishedImportingLine);
}

void convertBook(const ConvertOptions& options, const Console& console, std::ostream& progress,
                 bool showProgress, platform::CancelToken* cancel) {
    // Settled before any work, so a missing home directory fails before the edit file changes.
    const std::string outputFolder =
        options.outputFolder ? *options.outputFolder : outputFolderInHome();
    const platform::SpeechSettings settings = speechSettings(options);
    // Looks at the option itself, not at the merged settings, so a rate that comes from the
    // environment does not stop a run with another engine.
    if (options.wordsPerMinute && settings.engine != "offline")
        throw UsageError("--rate sets the offline voice's speed; the " + settings.engine +
                         " voice has none. Add --speech offline, or leave --rate out.");
    // Read before the import too, so a mistake in it changes nothing.
    const std::optional<Replacements> replacements = loadReplacements(options.replacements);
    // An unreadable image fails here, before the import. When --no-cover is given too, the image
    // file is not read.
    const std::optional<platform::CoverImage> coverImage =
        options.coverImage && !options.noCover
            ? std::optional(platform::readCoverImage(*options.coverImage))
            : std::nullopt;
    if (options.pdf) importBook(*options.pdf, options.editFile, console, options.importChoices);

    console.line(convertingLine(options.language));
    BookConversion conversion;
    conversion.chapters = fromTextEditor(options.editFile, options.pagesPerChapter);
    // Checked before the chapter numbers, so an empty edit file gets the message that explains it
    // rather than a complaint about --chapters.
    if (conversion.chapters.empty()) throw InvalidInput(noPagesMessage(options.editFile));
    // The fingerprint covers the text as it is spoken, after the replacements.
    if (replacements) replacements->applyToAll(conversion.chapters);
    conversion.positions = chosenPositions(options, conversion.chapters.size());
    conversion.outputFolder = outputFolder;
    conversion.language = options.language;
    conversion.force = options.force;
    conversion.cancel = cancel;
    // The album is the given title, else the PDF's own, else the file name; the artist has no such
    // last resort and may stay empty.
    conversion.album = options.title.value_or("");
    conversion.artist = options.author.value_or("");
    // The PDF's information is read only if at least one of the two is still wanted, and never
    // replaces one given on the command line.
    if (options.pdf && (!options.title || !options.author)) {
        const PdfInfo info = readPdfInfo(*options.pdf);
        if (!options.title) conversion.album = info.title;
        if (!options.author) conversion.artist = info.author;
    }
    if (conversion.album.empty())
        conversion.album = nameWithoutExtension(options.pdf ? *options.pdf : options.editFile);
    if (options.noCover || coverImage || options.pdf) {
        conversion.keepCovers = false;
        // The PDF has just been read whole, so its first page renders.
        conversion.cover = coverImage    ? coverImage
                           : options.pdf ? platform::renderCover(*options.pdf)
                                         : std::nullopt;
    }
    const std::unique_ptr<platform::SpeechClient> client = platform::makeSpeechClient(settings);

    const std::size_t total = conversion.chapters.size();
    const std::size_t chosen = options.chapters ? conversion.positions.size() : total;
    // Adds up the characters of the chosen chapters that will need a voice. Those without letters
    // are left out, as they take no speaking time and would inflate the estimate.
    std::size_t charactersLeft = 0;
    for (std::size_t position = 0; position < total; ++position) {
        const bool isChosen =
            !options.chapters || std::find(conversion.positions.begin(), conversion.positions.end(),
                                           position) != conversion.positions.end();
        if (isChosen && hasLetter(conversion.chapters[position]))
            charactersLeft += codePoints(conversion.chapters[position]);
    }
    std::size_t spoken = 0, kept = 0, withoutLetters = 0, charactersSpoken = 0;
    double audioSeconds = 0;
    std::vector<std::size_t> done;
    const auto start = std::chrono::steady_clock::now();
    {
        ProgressLine line(progress, showProgress);
        // Shows the line at zero straight away, as the first report may be long in coming.
        line.update(0, chosen, 0, std::nullopt);
        const auto report = [&](const ChapterReport& chapter) {
            const std::string& text = conversion.chapters[chapter.position];
            // Chapters of every outcome count as done, so the progress can reach the chosen number
            // even when some are kept or skipped.
            done.push_back(chapter.position + 1);
            switch (chapter.outcome) {
                case ChapterOutcome::Spoken:
                    ++spoken;
                    charactersSpoken += codePoints(text);
                    audioSeconds += chapter.audioSeconds;
                    break;
                case ChapterOutcome::Kept:
                    ++kept;
                    // A kept chapter costs no speaking time, so its characters leave the total
                    // that the estimate works from.
                    charactersLeft -= codePoints(text);
                    // The progress line is wiped first, so the message does not run into it; the
                    // update at the end of the report draws it again.
                    line.clear();
                    console.line("chapter " + std::to_string(chapter.position + 1) +
                                 ": unchanged, kept");
                    break;
                case ChapterOutcome::NoLetters:
                    ++withoutLetters;
                    break;
            }
            // The time left at the pace of the chapters spoken so far, by their characters.
            std::optional<double> secondsLeft;
            // Until a chapter has been spoken there is no pace to go by, and the division below
            // would be by zero.
            if (charactersSpoken > 0) {
                const std::chrono::duration<double> elapsed =
                    std::chrono::steady_clock::now() - start;
                // Despite its name, charactersLeft still includes the spoken chapters, hence the
                // subtraction. With 2,000 of 8,000 characters spoken in 10 s, the rest is put at
                // 10 / 2,000 * 6,000 = 30 s.
                secondsLeft = elapsed.count() / double(charactersSpoken) *
                              double(charactersLeft - charactersSpoken);
            }
            line.update(done.size(), chosen, audioSeconds, secondsLeft);
        };
        // Only while speaking: an import is one file written whole, which a signal cuts short
        // as it would any program.
        std::optional<StopOnSignal> signals;
        // Without a token there is nothing for a signal to cancel, so no handling is set up.
        if (cancel) signals.emplace(*cancel);
        try {
            convertBookChapters(conversion, *client, report);
        } catch (const platform::Cancelled&) {
            line.clear();
            // Turns the bare cancellation into an exception that carries the signal and the list
            // of finished chapters; 0 stands for no known signal.
            const int signal = cancel ? cancel->signal() : 0;
            throw ConversionInterrupted(
                signal, interruptedMessage(signal, done, chosen, total, options.force));
        }
    }  // the progress line ends here, before the closing line goes out
    console.line(kConvertedLine);
    console.line("spoke " + std::to_string(spoken) + ", kept " + std::to_string(kept) +
                 ", skipped " + std::to_string(withoutLetters) + " without letters");
}

void listChapters(const ChaptersOptions& options, const Console& console, std::ostream& out) {
    // With --json, standard output carries the JSON document and nothing else.
    const Console importConsole{console.out, console.quiet || options.json, console.err};
    // Loaded before the import, so a mistake in the replacements leaves the edit file alone.
    const std::optional<Replacements> replacements = loadReplacements(options.replacements);
    if (options.pdf)
        importBook(*options.pdf, options.editFile, importConsole, options.importChoices);

    std::vector<std::string> chapters = fromTextEditor(options.editFile, options.pagesPerChapter);
    // Applied before the chapters are described, so the listing reflects the text a conversion
    // with the same replacements would speak.
    if (replacements) replacements->applyToAll(chapters);
    const std::vector<ChapterEntry> entries = describeChapters(chapters);
    if (options.json) {
        printJson(entries, out);
        return;
    }
    // A throwaway set of options carrying just the engine, so that the listing picks its engine by
    // the same precedence as a conversion.
    ConvertOptions voice;
    voice.speechEngine = options.speechEngine;
    const platform::SpeechSettings settings = speechSettings(voice);
    // Chapters cut at markers only are previewed by their first line, others by their first words;
    // the speaking rate passed last is 0 when none was given.
    printListing(
        entries, out,
        options.pagesPerChapter == kPagesPerChapterAtMarkersOnly ? ChapterPreview::kFirstLine
                                                                 : ChapterPreview::kFirstWords,
        charactersPerSecond(settings.engine, options.language, options.wordsPerMinute.value_or(0)));
}

}  // namespace sorrelin::cli
