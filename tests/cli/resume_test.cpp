// `sorrelin-cli convert` speaking only what changed: real offline conversions of small edit
// files, tags read back with TagLib, failures and interruptions in the middle.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2header.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cli_world.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/pdf_writer.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs the real convert command on small edit files and checks which chapters it speaks again,
// which it keeps, and what a failed or interrupted run leaves behind. Tests work on a fixture of
// their own with a new edit file and an empty output folder, run the command mostly through
// convert(), and then judge the exit code, the printed text and the files. Later runs in a test
// build on the files that earlier runs left, so the order of the calls matters. Byte snapshots,
// inode numbers and tags tell a kept file from a replaced one.
const std::string kConverted =
    "Converted! Check your output location for the MP3. (Default is Downloads)\n";

// Eight pages, two to a chapter: the third chapter holds only page numbers.
std::vector<std::string> bookPages() {
    return {"The first chapter opens by the river.\nIt goes on a while.",
            "The miller's daughter reads a letter.",
            "The second chapter moves to the harbour.",
            "Fishermen count their catch at dusk.",
            "17",
            "18",
            "The fourth chapter ends in the city.",
            "Trains run all night there."};
}

// The header line ends in a marker of its own and each page is followed by one, so n pages give n
// + 1 markers: nine for the eight pages of bookPages().
std::string editFileOf(const std::vector<std::string>& pages) {
    std::string text = "A book for the tests.<page>\n";
    for (const std::string& page : pages) text += page + "\n<page>\n";
    return text;
}

// Gives 0 when the path cannot be read. Two equal numbers for one path mean the file was not
// swapped for another one, which comparing the bytes cannot show.
ino_t inodeOf(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_ino;
}

// The MP3 files of `folder` with their bytes, and whatever else lies there under its name.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    // The map sorts by name, so two snapshots compare equal whatever order the directory iterator
    // used, and a file added or removed makes them differ.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] =
            entry.is_regular_file() ? readFile(entry.path().string()) : "(folder)";
    return files;
}

// The tests of stopped runs expect no name with a leading dot in the output folder, which is how
// they look for half-written files.
bool hasHiddenFiles(const fs::path& folder) {
    for (const std::string& name : fileNamesIn(folder))
        if (name.starts_with(".")) return true;
    return false;
}

// Stays at version 0 with empty strings when the file has no ID3v2 tag, so a missing tag fails a
// comparison rather than crashing the test.
struct ReadTag {
    int version = 0;
    std::string title, album, artist, track, source, audio;
};

ReadTag readTag(const fs::path& path) {
    // The second argument keeps TagLib from reading the audio properties, as only the tag is
    // wanted here.
    TagLib::MPEG::File file(path.c_str(), false);
    ReadTag read;
    // With false, TagLib returns null instead of creating an empty tag when the file has none.
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(false);
    if (!tag) return read;
    read.version = static_cast<int>(tag->header()->majorVersion());
    read.title = tag->title().to8Bit(true);
    read.album = tag->album().to8Bit(true);
    read.artist = tag->artist().to8Bit(true);
    const auto& track = tag->frameListMap()["TRCK"];
    if (!track.isEmpty()) read.track = track.front()->toString().to8Bit(true);
    // In a user text frame the first field is the description that find() matches and the second
    // is the value, hence the check for more than one field before reading index 1.
    for (const char* name : {"SORRELIN_SOURCE", "SORRELIN_AUDIO"}) {
        auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, name);
        if (frame && frame->fieldList().size() > 1)
            (std::string(name) == "SORRELIN_SOURCE" ? read.source : read.audio) =
                frame->fieldList()[1].to8Bit(true);
    }
    return read;
}

// Waits, for at most a minute, until `ready` holds.
bool waitUntil(const std::function<bool()>& ready) {
    // 6000 sleeps of 10 ms make up the minute; the condition is checked before the first sleep, so
    // one that already holds costs no wait.
    for (int i = 0; i < 6000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// GoogleTest builds a new fixture object for each test, so every test has its own CliWorld and no
// files carry over from one to the next.
class Resume : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(out());
        writeBook(bookPages());
    }

    // Overwrites the edit file, so a test can call it again between two conversions to play a user
    // who edited the book.
    void writeBook(const std::vector<std::string>& pages) {
        writeFile(world.inWork("TextToEdit.txt"), editFileOf(pages));
    }
    // The command is given the relative name `out`, while the tests look under world.work(); both
    // must mean the same folder.
    fs::path out() const { return world.work() / "out"; }
    fs::path audio(int number) const { return out() / (std::to_string(number) + ".mp3"); }

    // Puts `extra` after the fixed arguments. Two pages to a chapter turn the eight pages of
    // bookPages() into four chapters and the 32 of longBook() into 16. With `whileRunning` the
    // child is started rather than run to its end, so that a test can send signals in the middle.
    ProcessResult convert(const std::vector<std::string>& extra = {},
                          const std::function<void(int)>& whileRunning = {}) const {
        std::vector<std::string> arguments = {"convert", "--speech", "offline", "--pages",
                                              "2",       "--out",    "out"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        if (!whileRunning) return world.run(arguments);
        // `whileRunning` gets the running child's process id, on a thread of its own.
        const auto child = world.start(arguments);
        // wait() blocks until the child ends, so the watcher needs its own thread.
        std::thread watcher(whileRunning, child->pid());
        ProcessResult result = child->wait();
        // The join has to come before the return: the callbacks hold references to the caller's
        // locals, and destroying a thread that is still joinable ends the whole test program.
        watcher.join();
        return result;
    }

    CliWorld world;
};

// Chapter 3 is pages 5 and 6, just "17" and "18", so it is counted as skipped and its number stays
// a gap: there is a 4.mp3 but no 3.mp3.
TEST_F(Resume, SecondRunKeepsEveryFileByteForByte) {
    const ProcessResult first = convert();
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out,
              "Converting to en.\n" + kConverted + "spoke 3, kept 0, skipped 1 without letters\n");
    const auto before = contentsOf(out());
    ASSERT_EQ(fileNamesIn(out()), (std::set<std::string>{"1.mp3", "2.mp3", "4.mp3"}));
    // Equal bytes alone would also pass if the chapters had been spoken again with the same
    // result, so the inode numbers are noted before the second run.
    std::map<int, ino_t> inodes;
    for (const int n : {1, 2, 4}) inodes[n] = inodeOf(audio(n));

    const ProcessResult second = convert();
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out,
              "Converting to en.\nchapter 1: unchanged, kept\nchapter 2: unchanged, "
              "kept\nchapter 4: unchanged, kept\n" +
                  kConverted + "spoke 0, kept 3, skipped 1 without letters\n");
    EXPECT_EQ(contentsOf(out()), before);
    for (const int n : {1, 2, 4}) EXPECT_EQ(inodeOf(audio(n)), inodes[n]) << n << ".mp3 replaced";
}

TEST_F(Resume, EditingOnePageSpeaksOnlyItsChapterAndForceSpeaksAll) {
    ASSERT_EQ(convert().exitCode, 0);
    const auto before = contentsOf(out());
    std::vector<std::string> pages = bookPages();
    // Index 3 is the fourth page, the second page of chapter 2, so chapters 1 and 4 have to keep
    // their bytes.
    pages[3] = "Fishermen count their catch at dawn, and argue about the weather.";
    writeBook(pages);

    const ProcessResult edited = convert({"--jobs", "3"});
    ASSERT_EQ(edited.exitCode, 0) << edited.err;
    EXPECT_EQ(edited.out,
              "Converting to en.\nchapter 1: unchanged, kept\nchapter 4: unchanged, "
              "kept\n" +
                  kConverted + "spoke 1, kept 2, skipped 1 without letters\n");
    const auto after = contentsOf(out());
    EXPECT_EQ(after.at("1.mp3"), before.at("1.mp3"));
    EXPECT_EQ(after.at("4.mp3"), before.at("4.mp3"));
    EXPECT_NE(after.at("2.mp3"), before.at("2.mp3"));
    // The new sentence is longer than the old one, so the audio must be longer as well. The old
    // audio comes from the snapshot in memory, since the file on disk has been replaced by now.
    EXPECT_GT(decodeMp3File(audio(2)).seconds(), decodeMp3(before.at("2.mp3")).seconds());

    // Noted only now, after the edited run replaced 2.mp3, so that the comparison below shows what
    // --force alone did.
    std::map<int, ino_t> inodes;
    for (const int n : {1, 2, 4}) inodes[n] = inodeOf(audio(n));
    const ProcessResult forced = convert({"--force"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.out,
              "Converting to en.\n" + kConverted + "spoke 3, kept 0, skipped 1 without letters\n");
    for (const int n : {1, 2, 4}) EXPECT_NE(inodeOf(audio(n)), inodes[n]) << n << ".mp3 kept";
    // Spoken again from the same text and voice: the very same bytes.
    EXPECT_EQ(contentsOf(out()), after);
}

TEST_F(Resume, ChaptersSpeaksOnlyThoseAndTouchesNoOtherFile) {
    // This is no audio at all, and it must survive a run that does not name chapter 1.
    writeFile(audio(1).string(), "an earlier file of chapter 1");
    const ProcessResult some = convert({"--chapters", "2,4"});
    ASSERT_EQ(some.exitCode, 0) << some.err;
    // Nothing counts as skipped here: chapter 3, the one without letters, was not asked for.
    EXPECT_EQ(some.out,
              "Converting to en.\n" + kConverted + "spoke 2, kept 0, skipped 0 without letters\n");
    EXPECT_EQ(fileNamesIn(out()), (std::set<std::string>{"1.mp3", "2.mp3", "4.mp3"}));
    EXPECT_EQ(readFile(audio(1).string()), "an earlier file of chapter 1");

    // The range takes in one chapter of each kind: 1 holds the foreign text and is spoken, 2 is
    // kept from the run before, 3 has no letters. Chapter 4 lies outside and is not mentioned in
    // the output.
    const ProcessResult range = convert({"--chapters", "1-3"});
    ASSERT_EQ(range.exitCode, 0) << range.err;
    EXPECT_EQ(range.out, "Converting to en.\nchapter 2: unchanged, kept\n" + kConverted +
                             "spoke 1, kept 1, skipped 1 without letters\n");
    EXPECT_GT(decodeMp3File(audio(1)).seconds(), 1.0);

    const auto before = contentsOf(out());
    struct Wrong {
        const char* list;
        const char* says;
    };
    // Two kinds of mistake: a number beyond the last chapter, and a list that cannot be read,
    // which includes a falling range and 0, as chapters count from 1. "2,5" shows that one bad
    // number refuses the whole list, though chapter 2 exists.
    for (const Wrong& wrong : {Wrong{"2,5", "has 4 chapters"}, Wrong{"9", "has 4 chapters"},
                               Wrong{"3-2", "not a list of chapter numbers"},
                               Wrong{"0", "not a list of chapter numbers"},
                               Wrong{"two", "not a list of chapter numbers"}}) {
        SCOPED_TRACE(wrong.list);
        const ProcessResult refused = convert({"--chapters", wrong.list});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find(wrong.says), std::string::npos) << refused.err;
        EXPECT_EQ(contentsOf(out()), before);
    }
}

TEST_F(Resume, TagsNameTheChapterBookAuthorTrackAndSource) {
    // The title and author written into the PDF are what the album and artist tags are compared
    // with below.
    writePdf(world.inWork("book.pdf"), bookPages(), {"The Mill on the River", "A. Writer"});
    const ProcessResult fromPdf = convert({"book.pdf"});
    ASSERT_EQ(fromPdf.exitCode, 0) << fromPdf.err;
    const ReadTag first = readTag(audio(1));
    EXPECT_EQ(first.version, 4);
    // Only the first line of the chapter's text becomes the title; the page goes on with "It goes
    // on a while."
    EXPECT_EQ(first.title, "The first chapter opens by the river.");
    EXPECT_EQ(first.album, "The Mill on the River");
    EXPECT_EQ(first.artist, "A. Writer");
    // The total counts every chapter of the book, with the skipped third one: three files exist,
    // yet the last is track 4/4.
    EXPECT_EQ(first.track, "1/4");
    EXPECT_TRUE(std::regex_match(first.source, std::regex("[0-9a-f]{64}"))) << first.source;
    EXPECT_EQ(readTag(audio(4)).track, "4/4");
    EXPECT_EQ(readTag(audio(2)).title, "The second chapter moves to the harbour.");
    // The source value has to differ between chapters of the same book, as their texts do.
    EXPECT_NE(readTag(audio(2)).source, first.source);

    // The command line's names win; text that is not UTF-8 never reaches the tag. A rate
    // changes what the audio is made from, so every chapter is spoken again.
    const ProcessResult named =
        convert({"--title", "Caf\xE9 book", "--author", "Someone", "--rate", "220"});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_NE(named.out.find("spoke 3, kept 0"), std::string::npos) << named.out;
    const ReadTag renamed = readTag(audio(1));
    // The byte E9 followed by a space is not valid UTF-8. It turns into U+FFFD, whose UTF-8 bytes
    // are EF BF BD. The space also ends the hex escape in the literal; a letter from a to f there
    // would be read as part of it.
    EXPECT_EQ(renamed.album, "Caf\xEF\xBF\xBD book");
    EXPECT_EQ(renamed.artist, "Someone");
    EXPECT_NE(renamed.source, first.source);

    // Without a PDF or --title, the album is the edit file's name.
    const ProcessResult plain = convert({"--force"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(readTag(audio(1)).album, "TextToEdit");
    EXPECT_EQ(readTag(audio(1)).artist, "");
}

TEST_F(Resume, ForeignDamagedOrUntaggedFilesAreReplaced) {
    ASSERT_EQ(convert().exitCode, 0);
    // These bytes serve twice: as material for the damaged files, and as the result the repairing
    // run must reach again.
    const auto good = contentsOf(out());
    // 1.mp3 loses its last bytes, 2.mp3 is someone else's file of that name, 4.mp3 holds the
    // right audio without the tag.
    writeFile(audio(1).string(), good.at("1.mp3").substr(0, good.at("1.mp3").size() - 300));
    // Begins with the letters that open a real ID3v2 tag, so a look at the first three bytes is
    // not enough to take it for a converted file.
    writeFile(audio(2).string(), "ID3 not really a tag, nor audio");
    const std::string tagged = good.at("4.mp3");
    // FF F3 are the first bytes of an MPEG audio frame. Cutting there drops the tag in front and
    // leaves the audio whole.
    writeFile(audio(4).string(), tagged.substr(tagged.find("\xFF\xF3")));

    const ProcessResult again = convert();
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(again.out,
              "Converting to en.\n" + kConverted + "spoke 3, kept 0, skipped 1 without letters\n");
    // The whole folder must match byte for byte, which works because the same text and voice give
    // the same audio and tags.
    EXPECT_EQ(contentsOf(out()), good);
}

// The parameter is the value for --jobs. WithParamInterface is used because TestWithParam would
// bring in testing::Test a second time beside the one from Resume.
class ResumeFailure : public Resume, public testing::WithParamInterface<const char*> {};

// A file that cannot be replaced (here a folder in its place) stops the conversion at its
// chapter: the chapters before it are in place, nothing after it, no temporary file.
TEST_P(ResumeFailure, FailingChapterLeavesExactlyTheChaptersBeforeIt) {
    std::vector<std::string> pages;
    for (int page = 1; page <= 12; ++page)
        pages.push_back("Page " + std::to_string(page) + " tells its own short story.");
    writeBook(pages);
    // Twelve pages make six chapters, so there is work both before and after the blocked fourth.
    // The folder has something inside, so it cannot be removed as an empty one either.
    fs::create_directories(out() / "4.mp3" / "inside");

    const ProcessResult result = convert({"--jobs", GetParam()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.starts_with("sorrelin-cli: error: ")) << result.err;
    EXPECT_NE(result.err.find("out/4.mp3"), std::string::npos) << result.err;
    // The exact set matters with four jobs, where chapters 5 and 6 may be spoken before 4 fails;
    // they must not appear, and neither may a leftover temporary file.
    EXPECT_EQ(fileNamesIn(out()), (std::set<std::string>{"1.mp3", "2.mp3", "3.mp3", "4.mp3"}));
    EXPECT_TRUE(fs::is_directory(out() / "4.mp3"));
    for (const int n : {1, 2, 3}) EXPECT_GT(decodeMp3File(audio(n)).seconds(), 1.0);
}

// The generator gives the names Jobs1 and Jobs4, made of letters and digits as GoogleTest
// requires.
INSTANTIATE_TEST_SUITE_P(Jobs, ResumeFailure, testing::Values("1", "4"),
                         [](const auto& info) { return std::string("Jobs") + info.param; });

// Gives 16 chapters of two pages, each page with six long sentences, so that a signal has time to
// arrive while work is still open.
std::vector<std::string> longBook() {
    std::vector<std::string> pages;
    for (int page = 1; page <= 32; ++page) {
        std::string text = "Page " + std::to_string(page) + ".";
        for (int sentence = 0; sentence < 6; ++sentence)
            text += " The lamps were lit one by one along the harbour wall, and the boats came in.";
        pages.push_back(text);
    }
    return pages;
}

// The chapter numbers 1 to n for the files `folder` holds, when they are exactly those.
int finishedPrefix(const fs::path& folder) {
    const std::set<std::string> names = fileNamesIn(folder);
    // Checking 1 to the number of names is enough: with 1, 2 and 4 there are three names but no
    // 3.mp3, so the result is -1. A stray file raises the count and fails in the same way. An
    // empty folder gives 0.
    for (std::size_t n = 1; n <= names.size(); ++n)
        if (!names.contains(std::to_string(n) + ".mp3")) return -1;
    return static_cast<int>(names.size());
}

TEST_F(Resume, KilledWorkerLeavesExactlyTheChaptersBeforeItsChapter) {
    writeBook(longBook());
    // A worker started after the first chapters were done, so some stay to be kept.
    const ProcessResult result = convert({"--jobs", "4"}, [this](int pid) {
        waitUntil([&] {
            // Waiting for 2.mp3 is what makes "at least 2 finished" hold further down.
            if (!fs::exists(audio(2))) return false;
            const std::vector<int> workers = childProcessesOf(pid);
            // There may be no worker at this moment; false makes waitUntil look again.
            if (workers.empty()) return false;
            ::kill(*std::max_element(workers.begin(), workers.end()), SIGKILL);
            return true;
        });
    });
    EXPECT_EQ(result.exitCode, 1) << result.out;
    EXPECT_NE(result.err.find("worker process"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("signal 9"), std::string::npos) << result.err;
    const int finished = finishedPrefix(out());
    ASSERT_GE(finished, 2) << "the files are not chapters 1 to n";
    // The error must name the first chapter that is absent: with chapters 1 to 5 in place it has
    // to speak of out/6.mp3.
    EXPECT_NE(result.err.find("out/" + std::to_string(finished + 1) + ".mp3"), std::string::npos)
        << result.err;
    EXPECT_FALSE(hasHiddenFiles(out()));
}

// The exit codes follow the shell's habit of 128 plus the signal number: 130 for SIGINT (2) and
// 143 for SIGTERM (15).
struct Interruption {
    const char* name;
    int signal;
    int exitCode;
};

class ResumeInterrupted : public Resume, public testing::WithParamInterface<Interruption> {};

TEST_P(ResumeInterrupted, KeepsFinishedChaptersAndTheSameCommandContinues) {
    writeBook(longBook());
    const Interruption& interruption = GetParam();
    const ProcessResult stopped = convert({"--jobs", "2"}, [&](int pid) {
        // The signal goes to the command itself, not to a worker, and only once a finished chapter
        // exists. If none appears within the wait, no signal is sent and the exit code check
        // fails.
        if (waitUntil([&] { return fs::exists(audio(1)); })) ::kill(pid, interruption.signal);
    });
    EXPECT_EQ(stopped.exitCode, interruption.exitCode) << stopped.err;
    const int finished = finishedPrefix(out());
    ASSERT_GE(finished, 1) << "the files are not chapters 1 to n";
    // With all 16 done there would be nothing left to continue, and the rest of the test would
    // prove nothing.
    ASSERT_LT(finished, 16) << "the conversion ended before the signal came";
    // The message has two forms: "chapter 1 of 16 is done" for a single one, and for three
    // "chapters 1-3 of 16 are done".
    const std::string done = finished == 1
                                 ? "chapter 1 of 16 is done"
                                 : "chapters 1-" + std::to_string(finished) + " of 16 are done";
    EXPECT_EQ(stopped.err, std::string("sorrelin-cli: interrupted by ") + interruption.name +
                               "; no half-written file was left behind; " + done +
                               ", run the same command again to continue from there.\n");
    EXPECT_FALSE(hasHiddenFiles(out()));
    // A chapter cut short would also have a file, so the length shows that each one holds real
    // speech.
    for (int n = 1; n <= finished; ++n) EXPECT_GT(decodeMp3File(audio(n)).seconds(), 5.0);

    const ProcessResult resumed = convert({"--jobs", "2"});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // The two counts must add up to 16: after three finished chapters the second run reports
    // "spoke 13, kept 3".
    EXPECT_NE(resumed.out.find("spoke " + std::to_string(16 - finished) + ", kept " +
                               std::to_string(finished) + ", skipped 0"),
              std::string::npos)
        << resumed.out;
    EXPECT_EQ(finishedPrefix(out()), 16);
}

INSTANTIATE_TEST_SUITE_P(Signals, ResumeInterrupted,
                         testing::Values(Interruption{"SIGINT", SIGINT, 130},
                                         Interruption{"SIGTERM", SIGTERM, 143}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls world.run directly because convert() always asks for the offline voice. 79 and 451 lie
// just outside the accepted range, "fast" is no number, and 200 is refused because of the voice,
// also when no --speech is given.
TEST_F(Resume, RateOutOfRangeOrForTheOnlineVoiceIsAUsageError) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"convert", "--speech", "offline", "--out", "out", "--rate",
                                   "79"},
          std::vector<std::string>{"convert", "--speech", "offline", "--out", "out", "--rate",
                                   "451"},
          std::vector<std::string>{"convert", "--speech", "offline", "--out", "out", "--rate",
                                   "fast"},
          std::vector<std::string>{"convert", "--speech", "online", "--out", "out", "--rate",
                                   "200"},
          std::vector<std::string>{"convert", "--out", "out", "--rate", "200"}}) {
        SCOPED_TRACE(arguments[2] + " " + arguments.back());
        const ProcessResult result = world.run(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.err.starts_with("sorrelin-cli: error: ")) << result.err;
        EXPECT_NE(result.err.find("rate"), std::string::npos) << result.err;
        // The refusal has to come before any audio is written.
        EXPECT_TRUE(fileNamesIn(out()).empty());
    }
}

}  // namespace
}  // namespace sorrelin::test
