// `sorrelin-cli import` and `convert` end to end: real PDFs, the offline voice, real MP3s.

#include <gtest/gtest.h>

#include <regex>

#include "tests/support/cli_world.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/translate_server.h"

namespace sorrelin::test {
namespace {

// Runs the command-line program through CliWorld and checks what a user would see: the exit code,
// both output streams and the files left on disk. The fixture writes a five-page PDF; a test then
// imports it into an edit file, or lets convert do so, and converts that file to numbered MP3s,
// one for a group of pages. Runs within a test share one world and build on the files that earlier
// runs left, so their order matters. Errors are checked by their prefix and by the words that name
// the cause.
const std::string kErrorPrefix = "sorrelin-cli: error: ";
const std::string kConverted =
    "Converted! Check your output location for the MP3. (Default is Downloads)\n";

// The summary after the closing line.
std::string summary(int spoke, int kept, int skipped) {
    // For example, summary(2, 0, 1) gives "spoke 2, kept 0, skipped 1 without letters" and a
    // newline, so one string comparison pins all three counts.
    return "spoke " + std::to_string(spoke) + ", kept " + std::to_string(kept) + ", skipped " +
           std::to_string(skipped) + " without letters\n";
}

// Five pages, two to an audio file: the second chapter holds only a page number and an empty
// page, so it is skipped and 2.mp3 never appears.
const std::vector<std::string> kBook = {"The first page speaks.", "A second page follows.", "12",
                                        "", "The fifth page ends it."};

// GoogleTest builds a new fixture object for each test, so each has its own world. SetUp provides
// just the PDF: a test that converts without naming a PDF must import first, and one that expects
// audio must create the output folder itself.
class Convert : public testing::Test {
protected:
    void SetUp() override { writePdf(world.inWork("book.pdf"), kBook); }

    // Comparing whole sets of names makes an extra file fail as surely as a missing one. Decoding
    // each MP3 and asking for more than half a second of sound rules out files that hold a tag or
    // a header but no speech.
    void expectSpeech(const std::filesystem::path& folder, const std::set<std::string>& names) {
        EXPECT_EQ(fileNamesIn(folder), names);
        for (const std::string& name : names)
            EXPECT_GT(decodeMp3File((folder / name).string()).seconds(), 0.5) << name;
    }

    CliWorld world;
};

TEST_F(Convert, ImportThenConvertWritesNumberedMp3s) {
    const ProcessResult imported = world.run({"import", "book.pdf"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, "book.pdf selected.\nFinished importing.\n");
    EXPECT_EQ(imported.err, "");
    // Kept to compare at the end of the test: a conversion reads the edit file but must leave its
    // bytes alone.
    const std::string editFile = readFile(world.inWork("TextToEdit.txt"));
    EXPECT_NE(editFile.find("The first page speaks."), std::string::npos);

    // The program does not create the output folder, so a convert into "out" would fail without
    // this.
    std::filesystem::create_directory(world.work() / "out");
    const ProcessResult converted =
        world.run({"convert", "--speech", "offline", "--pages", "2", "--out", "out"});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    // Two pages to a file make three chapters: pages 1 and 2, pages 3 and 4, page 5. The middle
    // one has no letters, hence two spoken and one skipped.
    EXPECT_EQ(converted.out, "Converting to en.\n" + kConverted + summary(2, 0, 1));
    EXPECT_EQ(converted.err, "");  // not a terminal: no progress line
    // Files are numbered by chapter, not by how many were spoken, so page 5 lands in 3.mp3 and the
    // skipped chapter leaves a gap.
    expectSpeech(world.work() / "out", {"1.mp3", "3.mp3"});
    EXPECT_EQ(readFile(world.inWork("TextToEdit.txt")), editFile);
}

TEST_F(Convert, AnyThreadCountImportsTheSameEditFile) {
    std::vector<std::string> pages;
    // Pages whose number divides by three get a second line, so page 3 is "Page 3" followed by "of
    // the long book", while page 4 is a single line. The varied text makes a page that is lost or
    // out of place show up in the comparison.
    for (int page = 1; page <= 90; ++page)
        pages.push_back("Page " + std::to_string(page) + (page % 3 ? "" : "\nof the long book"));
    writePdf(world.inWork("long.pdf"), pages);

    // The single-threaded result is the reference. It goes to its own file because the runs below
    // write the default TextToEdit.txt.
    ASSERT_EQ(world.run({"import", "long.pdf", "--jobs", "1", "--edit-file", "one.txt"}).exitCode,
              0);
    const std::string oneThread = readFile(world.inWork("one.txt"));
    // Proves the reference complete before anything is compared with it. The newline in the search
    // text matters: without it "Page 1" would also be found in "Page 10".
    for (int page = 1; page <= 90; ++page)
        ASSERT_NE(oneThread.find("Page " + std::to_string(page) + "\n"), std::string::npos);
    // Covers the short option, no option at all, and the chapters command, which writes the same
    // edit file as import does.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"import", "long.pdf", "-j", "5"},
          std::vector<std::string>{"import", "long.pdf"},
          std::vector<std::string>{"chapters", "long.pdf", "--jobs", "3", "--json"}}) {
        const ProcessResult result = world.run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(readFile(world.inWork("TextToEdit.txt")), oneThread) << arguments[2];
    }
}

TEST_F(Convert, WithAPdfImportsFirstIntoTheChosenEditFile) {
    std::filesystem::create_directory(world.work() / "audio");
    const ProcessResult result =
        world.run({"convert", "book.pdf", "--edit-file", "mine.txt", "--lang", "fr", "--speech",
                   "offline", "--out", (world.work() / "audio").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // With a PDF named, convert prints the import's two lines before its own. Nothing is skipped
    // here: at four pages to a file, the page number and the empty page share a chapter with pages
    // 1 and 2.
    EXPECT_EQ(result.out, "book.pdf selected.\nFinished importing.\nConverting to fr.\n" +
                              kConverted + summary(2, 0, 0));
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(std::filesystem::exists(world.inWork("mine.txt")));
    // --edit-file replaces the default name for both halves of the run, so the default file must
    // not appear as well.
    EXPECT_FALSE(std::filesystem::exists(world.inWork("TextToEdit.txt")));
    // Four pages to a file by default: pages 1 to 4, then page 5.
    expectSpeech(world.work() / "audio", {"1.mp3", "2.mp3"});
}

TEST_F(Convert, DefaultsAreTheDesktopProgramsAndTheEngineComesFromTheEnvironment) {
    ASSERT_EQ(world.run({"import", "book.pdf"}).exitCode, 0);
    const std::filesystem::path downloads = world.home() / "Downloads";
    // Without --out the audio goes to Downloads in the home folder, which has to exist beforehand
    // like any other output folder.
    std::filesystem::create_directory(downloads);
    const ProcessResult result = world.run({"convert"}, {{"SORRELIN_SPEECH", "offline"}});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Converting to en.\n" + kConverted + summary(2, 0, 0));
    expectSpeech(downloads, {"1.mp3", "2.mp3"});
}

TEST_F(Convert, QuietPrintsNothingButStillWorks) {
    // The option is accepted both before the command, in its long form, and after the command's
    // arguments, in its short form.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--quiet", "import", "book.pdf"},
          std::vector<std::string>{"import", "book.pdf", "-q"}}) {
        // Without this the second pass would find the first pass's edit file, and the existence
        // check below would prove nothing. Removing a file that is absent, as in the first pass,
        // is not an error.
        std::filesystem::remove(world.inWork("TextToEdit.txt"));
        const ProcessResult result = world.run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(std::filesystem::exists(world.inWork("TextToEdit.txt")));
    }
}

TEST_F(Convert, ProgressLineOnlyOnATerminal) {
    ASSERT_EQ(world.run({"import", "book.pdf"}).exitCode, 0);
    std::filesystem::create_directory(world.work() / "out");
    const std::vector<std::string> convert = {"convert", "--speech", "offline", "--out", "out"};

    const ProcessResult shown = world.run(convert, {}, /*errorStreamIsTerminal=*/true);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // Chapter k of n, the audio made so far and, once a chapter has set the pace, the time
    // left; padded to the longest text shown, so no stray characters remain.
    const std::regex line(
        "\rchapter 1 of 2 \\(0%\\), 0:00:00 of audio"
        "\rchapter 2 of 2 \\(50%\\), 0:00:([0-9]{2}) of audio, about 0:00:[0-9]{2} left"
        "\rchapter 2 of 2 \\(100%\\), 0:00:([0-9]{2}) of audio +\n");
    // regex_match has to cover the whole error stream, so any extra text fails. Groups 1 and 2 are
    // the seconds of audio after the first chapter and after both; the time left is matched but
    // not captured, since it depends on the machine's speed.
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(shown.err, parts, line)) << shown.err;
    EXPECT_GT(std::stoi(parts[1]), 0);
    // The figure is a running total, so the second chapter must add to it rather than replace it.
    EXPECT_GT(std::stoi(parts[2]), std::stoi(parts[1]));
    EXPECT_EQ(shown.out, "Converting to en.\n" + kConverted + summary(2, 0, 0));

    std::vector<std::string> quiet = convert;
    quiet.push_back("--quiet");
    // The error stream is a terminal again, so the silence can come from --quiet alone.
    const ProcessResult silent = world.run(quiet, {}, /*errorStreamIsTerminal=*/true);
    ASSERT_EQ(silent.exitCode, 0) << silent.err;
    EXPECT_EQ(silent.err, "");
    EXPECT_EQ(silent.out, "");
}

TEST_F(Convert, OnlineEngineReachesTheServiceFromTheCommandLineOrTheEnvironment) {
    ASSERT_EQ(world.run({"import", "book.pdf"}).exitCode, 0);
    TranslateServer service;
    service.setMillisecondsPerCharacter(40);  // speech as long as a voice would take
    // Nothing listens on port 1: reaching it would fail, so the second case shows that
    // --speech-url wins over SORRELIN_SPEECH_URL.
    const std::string nobody = "http://127.0.0.1:1";
    // One way of choosing the engine and its address. Both cases expect the same result, so they
    // differ just in where the settings come from.
    struct Case {
        const char* why;
        std::map<std::string, std::optional<std::string>> environment;
        std::vector<std::string> extraArguments;
    };
    const Case cases[] = {
        {"environment",
         {{"SORRELIN_SPEECH", "online"}, {"SORRELIN_SPEECH_URL", service.baseUrl()}},
         {}},
        {"command line",
         {{"SORRELIN_SPEECH", "offline"}, {"SORRELIN_SPEECH_URL", nobody}},
         {"--speech", "online", "--speech-url", service.baseUrl()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case has a folder of its own. In a shared one the second run would meet the first
        // run's finished files and could keep them without calling the service.
        const std::filesystem::path out = world.work() / (std::string("out ") + c.why);
        std::filesystem::create_directory(out);
        std::vector<std::string> arguments = {"convert", "--lang", "fr",        "--pages",
                                              "2",       "--out",  out.string()};
        arguments.insert(arguments.end(), c.extraArguments.begin(), c.extraArguments.end());
        // The service's list grows across both cases. Remembering its length lets the checks below
        // look at this case's requests alone and show that there was at least one.
        const std::size_t before = service.received().size();

        const ProcessResult result = world.run(arguments, c.environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, "Converting to fr.\n" + kConverted + summary(2, 0, 1));
        EXPECT_EQ(result.err, "");
        expectSpeech(out, {"1.mp3", "3.mp3"});
        const std::vector<ReceivedPart> parts = service.received();
        ASSERT_GT(parts.size(), before);
        for (std::size_t i = before; i < parts.size(); ++i) EXPECT_EQ(parts[i].languageCode, "fr");
    }
    // Checked once after the loop, so it covers the requests of both cases.
    EXPECT_EQ(service.protocolErrors(), std::vector<std::string>{});
}

TEST_F(Convert, MissingEditFileFailsBeforeAnyAudio) {
    std::filesystem::create_directory(world.work() / "out");
    const ProcessResult result = world.run({"convert", "--speech", "offline", "--out", "out"});
    EXPECT_EQ(result.exitCode, 1);
    // The language line is printed before the edit file is read, so it appears even though the run
    // fails.
    EXPECT_EQ(result.out, "Converting to en.\n");
    EXPECT_TRUE(result.err.starts_with(kErrorPrefix)) << result.err;
    EXPECT_NE(result.err.find("TextToEdit.txt"), std::string::npos) << result.err;
    EXPECT_TRUE(fileNamesIn(world.work() / "out").empty());
}

TEST_F(Convert, UnknownEngineInTheEnvironmentIsAClearError) {
    ASSERT_EQ(world.run({"import", "book.pdf"}).exitCode, 0);
    std::filesystem::create_directory(world.work() / "out");
    const ProcessResult result =
        world.run({"convert", "--out", "out"}, {{"SORRELIN_SPEECH", "robot"}});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Converting to en.\n");
    EXPECT_TRUE(result.err.starts_with(kErrorPrefix + "The environment variable SORRELIN_SPEECH"))
        << result.err;
    EXPECT_NE(result.err.find("\"robot\""), std::string::npos) << result.err;
    // The message must name a value that would work, not just repeat the wrong one.
    EXPECT_NE(result.err.find("\"offline\""), std::string::npos) << result.err;
    EXPECT_TRUE(fileNamesIn(world.work() / "out").empty());

    // The command line's choice wins over the environment's.
    const ProcessResult chosen = world.run({"convert", "--out", "out", "--speech", "offline"},
                                           {{"SORRELIN_SPEECH", "robot"}});
    EXPECT_EQ(chosen.exitCode, 0) << chosen.err;
    EXPECT_EQ(fileNamesIn(world.work() / "out"), (std::set<std::string>{"1.mp3", "2.mp3"}));
}

TEST_F(Convert, MissingOutputFolderFailsAndCreatesNothing) {
    // Importing first leaves the missing folder as the one reason for the conversion to fail.
    ASSERT_EQ(world.run({"import", "book.pdf"}).exitCode, 0);
    const ProcessResult result = world.run({"convert", "--speech", "offline", "--out", "nowhere"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "Converting to en.\n");
    EXPECT_TRUE(result.err.starts_with(kErrorPrefix)) << result.err;
    EXPECT_NE(result.err.find("nowhere"), std::string::npos) << result.err;
    EXPECT_FALSE(std::filesystem::exists(world.work() / "nowhere"));
}

TEST_F(Convert, ImportOfANonPdfKeepsTheEditFile) {
    writeFile(world.inWork("notes.pdf"), "plain text, not a PDF\n");
    // Stands for work the user has already done, which a failed import must not overwrite.
    writeFile(world.inWork("TextToEdit.txt"), "the user's edits\n");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"import", "notes.pdf"},
          std::vector<std::string>{"convert", "notes.pdf", "--speech", "offline", "--out", "."}}) {
        const ProcessResult result = world.run(arguments);
        EXPECT_EQ(result.exitCode, 1) << arguments.front();
        // The name is echoed before the PDF is opened. Neither "Finished importing." nor
        // "Converting to" follows, so convert stops at the failed import instead of going on to
        // speak the old edit file.
        EXPECT_EQ(result.out, "notes.pdf selected.\n");
        EXPECT_TRUE(result.err.starts_with(kErrorPrefix)) << result.err;
        EXPECT_NE(result.err.find("notes.pdf"), std::string::npos) << result.err;
        EXPECT_EQ(readFile(world.inWork("TextToEdit.txt")), "the user's edits\n");
    }
}

}  // namespace
}  // namespace sorrelin::test
