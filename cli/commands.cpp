/*
 * Builds the sorrelin-cli command line with CLI11, runs the one sub-command it names and turns the
 * outcome into an exit status. Options are bound to the fields of one Arguments object, which
 * CLI11 fills while parsing. After a successful parse, run copies optional values the user really
 * gave into the chosen command's options and leaves the others unset for the action to settle.
 * Validators refuse or rewrite an option's text before it is converted, so the code after parsing
 * relies on their ranges. Errors and progress go to err, and exceptions from the actions become
 * statuses at the end of run.
 */
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/actions.h"
#include "cli/bundle.h"
#include "cli/chapter_listing.h"
#include "cli/chapter_selection.h"
#include "cli/import_choices.h"
#include "cli/progress_line.h"
#include "pipeline/outline_chapters.h"
#include "pipeline/page_extraction.h"
#include "pipeline/page_range.h"
#include "platform/audiobook/m4b_writer.h"
#include "platform/speech/speech_engines.h"

namespace sorrelin::cli {

namespace {

// Everything the command line can say, filled in by CLI11.
struct Arguments {
    bool quiet = false;
    std::string importPdf;
    std::string importEditFile = kDefaultEditFile;
    // Zero here means only that nothing was parsed. Whether --jobs was given is asked of CLI11, so
    // these zeros never reach the actions as thread counts.
    int importJobs = 0, convertJobs = 0, chaptersJobs = 0;
    ConvertOptions convert;
    // Plain strings for CLI11 to fill. They are copied into the optional fields of ConvertOptions
    // only when the option was given, which keeps an absent --title apart from an empty one.
    std::string convertPdf, outputFolder, speechEngine, speechUrl, chapterList, title, author;
    int rate = 0, chaptersRate = 0;
    ChaptersOptions chapters;
    std::string chaptersPdf, chaptersSpeech;
    ImportChoiceArguments importChoices, convertChoices, chaptersChoices;
    std::string convertReplacements, chaptersReplacements;
    BundleCommand bundle;
    std::string bundleFolder, bundleTitle, bundleAuthor, bundleYear, bundleCover, bundlePdf;
    int bundleJobs = 0;
    std::string convertCover;
};

// The rates espeak-ng takes, in words per minute.
constexpr int kMinRate = 80;
constexpr int kMaxRate = 450;

// A CLI11 validator accepts a value by returning an empty string; any other string is the refusal
// shown to the user.
const CLI::Validator kNonEmpty(
    [](std::string& value) { return value.empty() ? std::string("must not be empty") : ""; }, "",
    "NONEMPTY");

// Decimal digits only, from 1 up to what an int holds: "0", "-1", "2.5", "1e3" and "x" are
// refused with a message that says what is wanted.
const CLI::Validator kWholeNumberFromOne(
    [](std::string& value) {
        const std::string refusal = "\"" + value + "\" is not a whole number from 1 up";
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
            return refusal;
        // Position of the first digit that is not zero. "000" has none, so it is refused just as
        // "0" is.
        const std::size_t digits = value.find_first_not_of('0');
        if (digits == std::string::npos) return refusal;
        const std::string limit = std::to_string(std::numeric_limits<int>::max());
        const std::size_t length = value.size() - digits;
        // Decimal numbers of equal length sort as text the way they sort as numbers, so no
        // conversion that could overflow is needed. With a 32-bit int the limit is 2147483647:
        // "2147483648" is refused, while "0002147483647" passes because leading zeros are not
        // counted in length.
        if (length > limit.size() || (length == limit.size() && value.substr(digits) > limit))
            return "\"" + value + "\" is too large: at most " + limit;
        // CLI11 would read a leading zero as octal: "010" means ten pages here.
        value.erase(0, digits);
        return std::string();
    },
    "", "WHOLE_NUMBER_FROM_1");

// Four digits, as players show a book's year.
const CLI::Validator kYear(
    [](std::string& value) {
        const bool fourDigits =
            value.size() == 4 && value.find_first_not_of("0123456789") == std::string::npos;
        return fourDigits ? std::string() : "\"" + value + "\" is not a year of four digits";
    },
    "", "YEAR");

// The value of an option the command line gave, if it gave it.
std::optional<std::string> given(const CLI::App& command, const std::string& option,
                                 const std::string& value) {
    // Asks whether the option appeared rather than whether the value is empty, since an unset
    // field and an option given as "" hold the same string.
    if (command.count(option) == 0) return std::nullopt;
    return value;
}

// On the program and on each sub-command, so it may stand before or after the sub-command's
// name and shows in every help.
CLI::Option* addQuietFlag(CLI::App& command, bool& quiet) {
    // The program's flag and each sub-command's flag are bound to the same bool. CLI11 writes it
    // only for a flag that appears, so an absent one does not undo the other.
    return command.add_flag("-q,--quiet", quiet,
                            "Print no console lines and no progress (errors are still printed)");
}

CLI::Option* addEditFileOption(CLI::App& command, std::string& editFile) {
    // capture_default_str puts the variable's present value in the help, so editFile must already
    // hold its default when the option is added.
    return command
        .add_option("--edit-file", editFile,
                    "The edit file, relative to the current folder or absolute")
        ->type_name("PATH")
        ->capture_default_str();
}

// "all" leaves only the chapter markers to cut, as if there were no limit on the pages.
const CLI::Validator kAllPages(
    [](std::string& value) {
        // Validators work on text, so the number is written back as a string and converted to int
        // later like any typed number. Other values pass through untouched for kWholeNumberFromOne
        // to judge.
        if (value == "all") value = std::to_string(kPagesPerChapterAtMarkersOnly);
        return std::string();
    },
    "", "");

CLI::Option* addPagesOption(CLI::App& command, int& pages) {
    // CLI11's transform puts each new validator in front of the earlier ones, so kAllPages runs
    // first although it is added last. It must: kWholeNumberFromOne would refuse the word "all"
    // before it became a number.
    return command
        .add_option("--pages", pages,
                    "Pages of the edit file per audio file, a whole number from 1 up, or all "
                    "to cut only where a <chapter> marker stands")
        ->type_name("N|all")
        ->transform(kWholeNumberFromOne)
        ->transform(kAllPages)
        ->capture_default_str();
}

CLI::Option* addReplaceOption(CLI::App& command, std::string& file) {
    return command
        .add_option("--replace", file,
                    "A UTF-8 file of lines \"pattern<TAB>replacement\" (ICU regular "
                    "expressions; # starts a comment) applied to each chapter before it is "
                    "spoken")
        ->type_name("FILE");
}

// `speaks` changes only the help text. That convert's number also sets how many chapters are
// spoken at once is arranged in run, after parsing.
CLI::Option* addJobsOption(CLI::App& command, int& jobs, bool speaks = false) {
    const std::string what =
        speaks ? "Threads reading the PDF's pages, and chapters the offline voice speaks at "
                 "once (the online voice always speaks one at a time), at most "
               : "Threads reading the PDF's pages, at most ";
    return command
        .add_option("-j,--jobs", jobs,
                    what + std::to_string(kMaxImportWorkers) + " (default: one per core, up to " +
                        std::to_string(kDefaultImportWorkers) + ")")
        ->type_name("N")
        ->transform(kWholeNumberFromOne);
}

CLI::Option* addRateOption(CLI::App& command, int& rate) {
    return command
        .add_option("--rate", rate,
                    "The offline voice's speed in words per minute, " + std::to_string(kMinRate) +
                        " to " + std::to_string(kMaxRate) + " (default: espeak-ng's own, 175)")
        ->type_name("WPM")
        ->check(CLI::Range(kMinRate, kMaxRate));
}

// The thread count the command line gave, if it gave one.
ImportJobs importJobs(const CLI::App& command, int jobs) {
    // The cast below cannot meet a negative number, because the option's validator lets through
    // only whole numbers from 1 up.
    if (command.count("--jobs") == 0) return std::nullopt;
    return static_cast<unsigned>(jobs);
}

std::string engineHelp() {
    // The help presents the first name as the default engine, so the list must not be empty and
    // its order matters: another name in front would change what the help promises.
    const std::vector<std::string> names = platform::speechEngineNames();
    return "The speech engine (default: SORRELIN_SPEECH, or else \"" + names.front() + "\")";
}

// The failure text CLI11 prints for a usage error, with this program's diagnostic prefix.
std::string usageFailure(const CLI::App* app, const CLI::Error& error) {
    // CLI11 calls this from app.exit, which run calls on the whole program, so `app` is the
    // program and not the sub-command. The hint is left out when there is no help flag to name.
    std::string text = std::string(kErrorPrefix) + error.what() + "\n";
    if (app->get_help_ptr() != nullptr)
        text += "Run with " + app->get_help_ptr()->get_name() + " for more information.\n";
    return text;
}

// A full disk or a closed pipe must not pass for success.
int checkedOutput(std::ostream& out, std::ostream& err, int status) {
    // Buffered text may fail to be written only now, so the stream is tested after the flush. A
    // status that already reports an error is kept, since it says more than the failed write.
    out.flush();
    if (status == kExitSuccess && !out) {
        err << kErrorPrefix << "cannot write to the standard output." << std::endl;
        return kExitFailure;
    }
    return status;
}

}  // namespace

// Works in three stages: declare the options, parse, then run the parsed command inside one try
// block. No action starts until the whole command line has been accepted.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // CLI11 keeps references to these fields and writes through them during parsing, so args must
    // stay alive and in place as long as app is used.
    Arguments args;

    CLI::App app{
        "Turns the text of a PDF into spoken MP3 files, as the desktop program does: "
        "import the PDF into the edit file, correct the text there if you like, then "
        "convert it.",
        "sorrelin-cli"};
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string("sorrelin-cli ") + SORRELIN_VERSION,
                         "Print the version and exit");
    addQuietFlag(app, args.quiet);
    // Exactly one sub-command must be given; with none or two, parsing fails. The chain of
    // parsed() tests further down depends on this.
    app.require_subcommand(1);
    // Sub-commands inherit this setting when they are added, so it has to come before them. An
    // option that a sub-command does not know is then tried on the program, which lets --version
    // stand after the sub-command's name.
    app.fallthrough();
    app.failure_message(usageFailure);

    CLI::App* importCommand =
        app.add_subcommand("import", "Import BOOK.pdf into the edit file, as \"Select File\" does");
    // The empty type name keeps CLI11 from printing a type such as TEXT beside the positional
    // argument in the help.
    importCommand->add_option("BOOK.pdf", args.importPdf, "The PDF to import")
        ->type_name("")
        ->required();
    addEditFileOption(*importCommand, args.importEditFile);
    addJobsOption(*importCommand, args.importJobs);
    addImportChoices(*importCommand, args.importChoices);
    addQuietFlag(*importCommand, args.quiet);

    CLI::App* convertCommand = app.add_subcommand(
        "convert",
        "Speak the edit file into numbered MP3 files, as \"Convert\" does; with BOOK.pdf, "
        "import it first");
    // The option is kept so that addImportChoices can be told which argument brings in a PDF. The
    // import command passes none, as its PDF is required.
    CLI::Option* convertPdf =
        convertCommand->add_option("BOOK.pdf", args.convertPdf, "A PDF to import first")
            ->type_name("");
    addEditFileOption(*convertCommand, args.convert.editFile);
    addJobsOption(*convertCommand, args.convertJobs, /*speaks=*/true);
    addImportChoices(*convertCommand, args.convertChoices, convertPdf);
    addReplaceOption(*convertCommand, args.convertReplacements);
    addQuietFlag(*convertCommand, args.quiet);
    convertCommand->add_option("--lang", args.convert.language, "The speech language code")
        ->type_name("CODE")
        ->check(kNonEmpty)
        ->capture_default_str();
    addPagesOption(*convertCommand, args.convert.pagesPerChapter);
    convertCommand
        ->add_option("--out", args.outputFolder,
                     "The folder for the MP3 files (default: Downloads in the home directory)")
        ->type_name("DIR");
    // Only a name typed here is checked against the list; this option does not read
    // SORRELIN_SPEECH.
    convertCommand->add_option("--speech", args.speechEngine, engineHelp())
        ->type_name("ENGINE")
        ->check(CLI::IsMember(platform::speechEngineNames()));
    convertCommand
        ->add_option("--speech-url", args.speechUrl,
                     "The online speech service's base URL (default: SORRELIN_SPEECH_URL, or "
                     "else the service's own)")
        ->type_name("URL");
    addRateOption(*convertCommand, args.rate);
    // The validator only tests the list and leaves the text as typed; run parses it again into
    // numbers once the whole command line is accepted.
    convertCommand
        ->add_option("--chapters", args.chapterList,
                     "Speak only these chapters, such as 3,5-7; no other file is touched")
        ->type_name("LIST")
        ->check(CLI::Validator([](std::string& value) { return chapterListProblem(value); }, "",
                               "CHAPTER_LIST"));
    convertCommand->add_flag(
        "--force", args.convert.force,
        "Speak every chosen chapter again, also those whose MP3 file is unchanged");
    convertCommand
        ->add_option("--title", args.title,
                     "The album in the MP3 tags (default: the PDF's own title, else the PDF's or "
                     "edit file's name)")
        ->type_name("TEXT");
    convertCommand
        ->add_option("--author", args.author,
                     "The artist in the MP3 tags (default: the PDF's own author, if any)")
        ->type_name("TEXT");
    CLI::Option* convertCover =
        convertCommand
            ->add_option("--cover", args.convertCover,
                         "A JPEG or PNG picture as the front cover in the MP3 tags (default: "
                         "the first page of BOOK.pdf when given, else the cover each file had)")
            ->type_name("IMAGE")
            ->check(kNonEmpty);
    // In CLI11 an exclusion holds in both directions, so --cover together with --no-cover is a
    // usage error in either order.
    convertCommand->add_flag("--no-cover", args.convert.noCover, "No front cover in the MP3 tags")
        ->excludes(convertCover);
    convertCommand->footer(
        "Every MP3 file gets an ID3v2.4 tag: title (the chapter's first line), album, artist, "
        "track k/N, a front cover, and SORRELIN_SOURCE, a fingerprint of the text and voice it "
        "was spoken from. A chapter whose file still holds the audio of its text and voice is kept "
        "(\"chapter 3: unchanged, kept\"), so after an edit or an interruption only what "
        "changed or is missing is spoken. Ctrl-C stops the conversion cleanly; the chapters "
        "done stay.");

    CLI::App* chaptersCommand = app.add_subcommand(
        "chapters",
        "List what each audio file would hold, without speaking; with BOOK.pdf, import it "
        "first");
    CLI::Option* chaptersPdf =
        chaptersCommand->add_option("BOOK.pdf", args.chaptersPdf, "A PDF to import first")
            ->type_name("");
    addEditFileOption(*chaptersCommand, args.chapters.editFile);
    addJobsOption(*chaptersCommand, args.chaptersJobs);
    addImportChoices(*chaptersCommand, args.chaptersChoices, chaptersPdf);
    addReplaceOption(*chaptersCommand, args.chaptersReplacements);
    addQuietFlag(*chaptersCommand, args.quiet);
    addPagesOption(*chaptersCommand, args.chapters.pagesPerChapter);
    chaptersCommand
        ->add_option("--speech", args.chaptersSpeech,
                     "The speech engine whose pace the lengths are estimated for "
                     "(default: SORRELIN_SPEECH, or else \"" +
                         platform::speechEngineNames().front() + "\")")
        ->type_name("ENGINE")
        ->check(CLI::IsMember(platform::speechEngineNames()));
    chaptersCommand->add_option("--lang", args.chapters.language, "The speech language code")
        ->type_name("CODE")
        ->check(kNonEmpty)
        ->capture_default_str();
    // charactersPerSecond uses the rate only for the offline engine, in proportion to 175 words
    // per minute: at --rate 350 the English pace of 17.8 characters a second becomes 35.6.
    addRateOption(*chaptersCommand, args.chaptersRate);
    chaptersCommand->add_flag(
        "--json", args.chapters.json,
        "Print a JSON array of {number, skipped, chars, text} with the full texts, and "
        "nothing else");
    // The pace is cast to int because std::to_string would print the double 14.0 as "14.000000".
    chaptersCommand->footer(
        "Characters are counted in Unicode code points. A chapter without a letter is skipped: "
        "no audio file is written for it. The length is an estimate, printed as "
        "minutes:seconds, at the pace of the chosen voice: for the offline voice espeak-ng's "
        "pace for the language, measured on real prose (scaled by --rate), for the online "
        "voice about " +
        std::to_string(static_cast<int>(kEstimatedCharactersPerSecond)) +
        " characters a second; the real speech may differ.");

    CLI::App* bundleCommand = app.add_subcommand(
        "bundle",
        "Join the chapter MP3s of a conversion into one audiobook file (.m4b) with chapter "
        "marks and a cover");
    bundleCommand
        ->add_option("DIR", args.bundleFolder,
                     "The folder of the chapter MP3s (default: Downloads in the home directory)")
        ->type_name("");
    // Bound straight to the command's field: the option is required, so there is no absent case to
    // carry over after parsing.
    bundleCommand->add_option("--out", args.bundle.outputFile, "The audiobook file to write")
        ->type_name("BOOK.m4b")
        ->check(kNonEmpty)
        ->required();
    addQuietFlag(*bundleCommand, args.quiet);
    bundleCommand
        ->add_option("--title", args.bundleTitle,
                     "The book's title (default: the chapters' album tag, else the name of "
                     "BOOK.m4b)")
        ->type_name("TEXT")
        ->check(kNonEmpty);
    bundleCommand
        ->add_option("--author", args.bundleAuthor,
                     "The book's author (default: the chapters' artist tag)")
        ->type_name("TEXT")
        ->check(kNonEmpty);
    bundleCommand
        ->add_option("--year", args.bundleYear, "The book's year (default: the chapters' year tag)")
        ->type_name("YYYY")
        ->check(kYear);
    CLI::Option* coverOption =
        bundleCommand
            ->add_option("--cover", args.bundleCover,
                         "A JPEG or PNG picture as the front cover (default: the first page of "
                         "--pdf, else the chapters' own front cover)")
            ->type_name("IMAGE")
            ->check(kNonEmpty);
    bundleCommand
        ->add_option("--pdf", args.bundlePdf,
                     "The book's PDF: its first page becomes the front cover (none if the page "
                     "is blank)")
        ->type_name("BOOK.pdf")
        ->check(kNonEmpty);
    bundleCommand->add_flag("--no-cover", args.bundle.book.noCover, "Give the book no cover")
        ->excludes(coverOption);
    // CLI11 runs transforms ahead of checks, so the range test sees the number without its leading
    // zeros: "010" is tested as 10. The bounds are fixed here, so 65 is refused while parsing.
    bundleCommand
        ->add_option("-j,--jobs", args.bundleJobs,
                     "AAC encoders at once (default: one per core, up to " +
                         std::to_string(platform::kMaxAudiobookEncoders) +
                         "); the file is the same for any number")
        ->type_name("N")
        ->transform(kWholeNumberFromOne)
        ->check(CLI::Range(1, 64));
    bundleCommand->footer(
        "The audio is mono AAC at " + std::to_string(platform::kAudiobookBitRate / 1000) +
        " kbit/s at the chapters' own sample rate. Each chapter mark is titled with its file's "
        "title tag. The file appears only once it is complete.");

    // CLI11 leaves parse by an exception for --help and --version as well as for mistakes.
    // app.exit prints the text, help to out and failures to err, and returns 0 only for the first
    // kind. Its various other codes are all folded into kExitUsage.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // --help and --version end here too, successfully.
        return checkedOutput(out, err, app.exit(error, out, err) == 0 ? kExitSuccess : kExitUsage);
    }

    // err is always set, whatever quiet says, so that notices still have somewhere to go.
    const Console console{out, args.quiet, &err};
    // Lives outside the try block, so it outlasts the conversion that is handed its address. Only
    // convertBook receives it.
    platform::CancelToken cancel;
    try {
        if (importCommand->parsed()) {
            importBook(args.importPdf, args.importEditFile, console,
                       importChoices(*importCommand, args.importChoices,
                                     importJobs(*importCommand, args.importJobs)));
        } else if (convertCommand->parsed()) {
            ConvertOptions& options = args.convert;
            // From here on each optional is filled only if its option was given; one left unset
            // tells convertBook to use the environment, the PDF or its own default. Fields such as
            // editFile and force were bound directly and need no copy.
            if (convertCommand->count("BOOK.pdf")) options.pdf = args.convertPdf;
            options.importJobs = importJobs(*convertCommand, args.convertJobs);
            options.importChoices =
                importChoices(*convertCommand, args.convertChoices, options.importJobs);
            if (convertCommand->count("--replace")) options.replacements = args.convertReplacements;
            if (convertCommand->count("--out")) options.outputFolder = args.outputFolder;
            if (convertCommand->count("--speech")) options.speechEngine = args.speechEngine;
            if (convertCommand->count("--speech-url")) options.speechUrl = args.speechUrl;
            // One -j serves both stages: "-j 4" sets 4 for reading pages and 4 for speaking
            // chapters. Without it both stay unset, and each stage applies its own default.
            if (options.importJobs) options.speechJobs = *options.importJobs;
            if (convertCommand->count("--rate")) options.wordsPerMinute = args.rate;
            // The option's validator has already accepted this text, so the result is not empty
            // here. That matters, because an unset chapters field means all chapters.
            if (convertCommand->count("--chapters"))
                options.chapters = parseChapterList(args.chapterList);
            if (convertCommand->count("--title")) options.title = args.title;
            if (convertCommand->count("--author")) options.author = args.author;
            if (convertCommand->count("--cover")) options.coverImage = args.convertCover;
            // Progress is written to err so that redirected standard output stays free of it, and
            // it is shown only when the error stream is a terminal and --quiet was not given.
            convertBook(options, console, err, !args.quiet && errorStreamIsTerminal(), &cancel);
        } else if (chaptersCommand->parsed()) {
            if (chaptersCommand->count("BOOK.pdf")) args.chapters.pdf = args.chaptersPdf;
            args.chapters.importJobs = importJobs(*chaptersCommand, args.chaptersJobs);
            args.chapters.importChoices =
                importChoices(*chaptersCommand, args.chaptersChoices, args.chapters.importJobs);
            if (chaptersCommand->count("--replace"))
                args.chapters.replacements = args.chaptersReplacements;
            if (chaptersCommand->count("--speech"))
                args.chapters.speechEngine = args.chaptersSpeech;
            if (chaptersCommand->count("--rate")) args.chapters.wordsPerMinute = args.chaptersRate;
            // The listing is written to out directly, apart from the console object that carries
            // the quiet flag.
            listChapters(args.chapters, console, out);
        } else if (bundleCommand->parsed()) {
            BundleCommand& bundle = args.bundle;
            // Left unset when DIR is absent, which makes bundleBook look for the Downloads folder
            // in the home directory.
            bundle.folder = given(*bundleCommand, "DIR", args.bundleFolder);
            bundle.book.title = given(*bundleCommand, "--title", args.bundleTitle);
            bundle.book.author = given(*bundleCommand, "--author", args.bundleAuthor);
            bundle.book.year = given(*bundleCommand, "--year", args.bundleYear);
            bundle.book.coverImage = given(*bundleCommand, "--cover", args.bundleCover);
            bundle.book.pdf = given(*bundleCommand, "--pdf", args.bundlePdf);
            // The range check has limited the number to 1 to 64, so the cast keeps its value.
            // Unset leaves the choice of encoders to the bundling code.
            if (bundleCommand->count("--jobs"))
                bundle.book.encoders = static_cast<unsigned>(args.bundleJobs);
            bundleBook(bundle, console, err, !args.quiet && errorStreamIsTerminal());
        }
    } catch (const PageRangeError& error) {
        // Only the document can tell that a page range is wrong, but the mistake is the
        // command line's.
        out.flush();
        err << kErrorPrefix << error.what() << std::endl;
        return kExitUsage;
    } catch (const UsageError& error) {
        // out is flushed first so that lines already printed come before the error when both
        // streams share a terminal. Handlers are tried in order, so this one must stay ahead of
        // the std::exception handler, which would return kExitFailure instead.
        out.flush();
        err << kErrorPrefix << error.what() << std::endl;
        return kExitUsage;
    } catch (const ConversionInterrupted& error) {
        // As a shell reports a program a signal ended: 128 and the signal's number.
        out.flush();
        err << "sorrelin-cli: " << error.what() << std::endl;
        // SIGINT is 2 and gives 130; SIGTERM is 15 and gives 143.
        return 128 + error.signal();
    } catch (const std::exception& error) {
        // Takes every remaining standard exception, such as the IoError for a home directory that
        // cannot be determined. It must stay last, or the special statuses above would be lost.
        out.flush();
        err << kErrorPrefix << error.what() << std::endl;
        return kExitFailure;
    }

    // Reached only when the action returned normally. Success still depends on the last of the
    // output being written, so a listing sent to a full disk ends with kExitFailure.
    return checkedOutput(out, err, kExitSuccess);
}

}  // namespace sorrelin::cli
