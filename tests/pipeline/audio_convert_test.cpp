// Rendering chapters into numbered audio files: numbering by position, the letter test, order,
// and what a failure leaves behind. The recording client writes "<code>\n<text>" per file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "pipeline/pipeline.h"
#include "platform/errors.h"
#include "platform/speech/offline/offline_speech.h"
#include "tests/support/expect_error.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/recording_speech_client.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::RecordingSpeechClient;
using test::ScratchDir;
using test::writeFile;

// Every file in `folder`, by name, with its content.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
    // Directory iteration has no fixed order; the map sorts by name, so two folders can be
    // compared as whole values and an unexpected extra file fails the comparison as surely as a
    // missing one.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = readFile(entry.path().string());
    return files;
}

// One call of audioConvert and its expected result. The name becomes part of the test name, so it
// may hold only letters and digits and must be unique in the table.
struct RenderingCase {
    const char* name;
    std::vector<std::string> chapters;
    std::string language;
    // The chapters that should be spoken, by the number of the file they go to.
    std::map<int, std::string> spoken;
};

std::vector<RenderingCase> renderingCases() {
    std::vector<std::string> eleven;
    std::map<int, std::string> elevenSpoken;
    // Eleven chapters reach the two-digit file names. The integer keys keep 10 after 9, whereas
    // sorting by file name would put 10.mp3 right after 1.mp3 and hide a mistake in the request
    // order.
    for (int n = 1; n <= 11; ++n) {
        eleven.push_back("chapter " + std::to_string(n));
        elevenSpoken[n] = eleven.back();
    }
    return {
        {"ChapterWithoutLetterLeavesGap",
         {"one", "123 ...!", "three"},
         "en",
         {{1, "one"}, {3, "three"}}},
        {"FirstChapterWithoutLetterStartsAtTwo",
         {"", "second", "third"},
         "en",
         {{2, "second"}, {3, "third"}}},
        // Digits of other scripts, letter-like numbers, symbols, a lone combining mark, format
        // and control characters and separators: nothing to speak.
        {"NothingButNonLetters",
         {" \t\n42 \u0663\u216B\u00B2\u00BD \u2014 \u00BF? \U0001F642 \u0301 \u200B\u00A0\u3000",
          "speak"},
         "en",
         {{2, "speak"}}},
        {"SingleAccentedLetterSentWhole", {"12 \u00E9 !"}, "en", {{1, "12 \u00E9 !"}}},
        {"LettersOfOtherScriptsSentWhole",
         {"42 \u03BB.", "\u7B2C 3", "\u02B0 1", "\u01C5?", "7 \u05D0"},
         "en",
         {{1, "42 \u03BB."}, {2, "\u7B2C 3"}, {3, "\u02B0 1"}, {4, "\u01C5?"}, {5, "7 \u05D0"}}},
        {"TextSentUnchanged",
         {"  padded <page> text\n\nwith lines  "},
         "en",
         {{1, "  padded <page> text\n\nwith lines  "}}},
        {"FrenchOnEveryRequest",
         {"un", "", "deux", "trois"},
         "fr",
         {{1, "un"}, {3, "deux"}, {4, "trois"}}},
        {"TenAndMoreChapters", eleven, "en", elevenSpoken},
        {"EmptyList", {}, "en", {}},
    };
}

// GoogleTest builds a new fixture for each case, so the folder starts empty and the list of
// recorded calls holds only what that case caused.
class AudioConvertTest : public testing::TestWithParam<RenderingCase> {
protected:
    ScratchDir output_;
    RecordingSpeechClient client_;
};

// Checks the same rendering twice: by the files in the folder, which shows numbering and content,
// and by the client's recorded calls, which show order and repeated requests that the final files
// would not reveal.
TEST_P(AudioConvertTest, RendersChaptersWithALetterUnderTheirOwnNumbers) {
    const RenderingCase& c = GetParam();
    audioConvert(c.chapters, output_.path().string(), c.language, client_);

    std::map<std::string, std::string> expectedFiles;
    std::vector<std::string> expectedTexts, sentTexts;
    for (const auto& [number, text] : c.spoken) {
        // Rebuilds what the recording client writes: chapter 3 with the text "three" in "en" gives
        // 3.mp3 holding "en", a newline and "three". A chapter without a letter gets no entry, so
        // a file written for it makes the comparison fail.
        expectedFiles[std::to_string(number) + ".mp3"] = c.language + "\n" + text;
        expectedTexts.push_back(text);
    }
    EXPECT_EQ(filesIn(output_.path()), expectedFiles);

    // One request per spoken chapter, in chapter order, each saved once to its own path.
    ASSERT_EQ(client_.calls.size(), c.spoken.size());
    // Walks the expected map in step with the calls; its ascending keys are the chapter order. The
    // size assertion above has to come first, since with more calls than entries this iterator
    // would run past the end.
    auto number = c.spoken.begin();
    for (const auto& call : client_.calls) {
        sentTexts.push_back(call.text);
        EXPECT_EQ(call.languageCode, c.language);
        EXPECT_EQ(call.path, (output_.path() / (std::to_string(number->first) + ".mp3")).string());
        ++number;
    }
    EXPECT_EQ(sentTexts, expectedTexts);
}

INSTANTIATE_TEST_SUITE_P(Chapters, AudioConvertTest, testing::ValuesIn(renderingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lets one save in the middle fail, then looks at the exception, the files, the requests and the
// progress reports.
TEST(AudioConvert, FailureEndsTheRenderingAndGoesUpUnchanged) {
    ScratchDir output;
    RecordingSpeechClient client;
    // This counts saves, not chapter positions. "one" and "two" are saves 1 and 2, "..." has no
    // letter and is passed over, so save 3 is "three" at position 4. That is why the failing path
    // is 4.mp3.
    client.failAtSave = 3;
    const std::vector<std::string> chapters = {"one", "two", "...", "three", "four", "five"};
    const std::string failingPath = (output.path() / "4.mp3").string();
    std::vector<std::pair<std::size_t, std::size_t>> progress;

    EXPECT_TRUE(test::throwsMessage<ServiceError>(
        [&] {
            // The inner try looks at the exact type, which the catch clause alone would not prove
            // because it also takes derived types.
            try {
                audioConvert(chapters, output.path().string(), "en", client,
                             [&](std::size_t done, std::size_t total) {
                                 progress.emplace_back(done, total);
                             });
            } catch (const ServiceError& e) {
                // Unchanged on its way up: not wrapped into, or sliced to, another kind.
                EXPECT_EQ(typeid(e), typeid(ServiceError));
                // A bare throw passes on the same exception object, so the surrounding check still
                // sees the original type and message.
                throw;
            }
        },
        "the test speech service refused " + failingPath));

    // Chapters finished before the failure stay, and the failing one leaves no 4.mp3 behind.
    const std::map<std::string, std::string> expected = {{"1.mp3", "en\none"},
                                                         {"2.mp3", "en\ntwo"}};
    EXPECT_EQ(filesIn(output.path()), expected);
    // Nothing was asked for after the failing chapter, and its position was never done.
    EXPECT_EQ(client.calls.size(), 3u);
    // The total counts all six positions, spoken or not. Position 3 is reported although it has no
    // file, so three reports stand against two files.
    EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{1, 6}, {2, 6}, {3, 6}}));
}

// A second conversion into a used folder overwrites only the files it writes itself. 2.mp3 keeps
// its earlier content because the new second chapter is empty, and 7.mp3 stays although the new
// list has just three chapters.
TEST(AudioConvert, ReplacesFilesOfItsNumbersAndLeavesTheRest) {
    ScratchDir output;
    for (const char* name : {"1.mp3", "2.mp3", "7.mp3", "notes.txt"})
        writeFile(output.file(name), std::string("earlier ") + name);
    RecordingSpeechClient client;

    audioConvert({"new one", "", "new three"}, output.path().string(), "en", client);

    const std::map<std::string, std::string> expected = {{"1.mp3", "en\nnew one"},
                                                         {"2.mp3", "earlier 2.mp3"},
                                                         {"3.mp3", "en\nnew three"},
                                                         {"7.mp3", "earlier 7.mp3"},
                                                         {"notes.txt", "earlier notes.txt"}};
    EXPECT_EQ(filesIn(output.path()), expected);
}

TEST(AudioConvert, ReportsProgressAfterEachPositionIsDone) {
    ScratchDir output;
    RecordingSpeechClient client;
    struct Step {
        std::size_t done, total;
        bool fileComplete;
    };
    std::vector<Step> steps;
    const std::vector<std::string> chapters = {"a", "1", "b"};

    audioConvert(chapters, output.path().string(), "en", client,
                 [&](std::size_t done, std::size_t total) {
                     // Looks at the disk during the callback, since afterwards it would be too
                     // late to tell whether the report came before the file. The done count is
                     // also the position just finished: at 2 this asks for 2.mp3, which must be
                     // absent because "1" has no letter.
                     const fs::path file = output.path() / (std::to_string(done) + ".mp3");
                     steps.push_back({done, total, fs::exists(file)});
                 });

    // An assertion rather than an expectation, because the loop below uses the same index for the
    // three-element array.
    ASSERT_EQ(steps.size(), 3u);
    const bool spoken[] = {true, false, true};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].done, i + 1);
        EXPECT_EQ(steps[i].total, 3u);
        // Reported only once the chapter's file is there (or the chapter was passed over).
        EXPECT_EQ(steps[i].fileComplete, spoken[i]) << "position " << i + 1;
    }
}

// With no positions there is nothing to report, so not even a call with 0 of 0 is allowed.
TEST(AudioConvert, EmptyListNeverCallsProgressOrTheClient) {
    ScratchDir output;
    RecordingSpeechClient client;
    bool called = false;
    audioConvert({}, output.path().string(), "en", client,
                 [&](std::size_t, std::size_t) { called = true; });
    EXPECT_FALSE(called);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_TRUE(fs::is_empty(output.path()));
}

// The built-in voice through the same loop: real MP3 files, longer for a longer text, in both
// languages the settings offer.
TEST(AudioConvertOffline, WritesDecodableAudioThatGrowsWithTheText) {
    struct Language {
        const char* code;
        std::string shortText, longText;
    };
    const Language languages[] = {
        {"en", "Hello.",
         "Hello. This chapter is a good deal longer than the first one, so that the voice has "
         "several sentences to read. It goes on for a while, and then it stops."},
        {"fr", "Bonjour.",
         "Bonjour. Ce chapitre est bien plus long que le premier, pour que la voix ait plusieurs "
         "phrases \u00E0 lire. Il continue un moment, puis il s'arr\u00EAte."},
    };
    const auto client = platform::makeOfflineSpeechClient();
    for (const Language& language : languages) {
        SCOPED_TRACE(language.code);
        // A folder for each language, so that files from the English round cannot satisfy the
        // checks of the French one.
        ScratchDir output;
        // The middle chapter holds only digits and dots, so the two files expected are 1.mp3 and
        // 3.mp3.
        audioConvert({language.shortText, "12 ... 34", language.longText}, output.path().string(),
                     language.code, *client);

        ASSERT_EQ(filesIn(output.path()).size(), 2u);
        const test::Mp3Audio shortAudio = test::decodeMp3File(output.file("1.mp3"));
        const test::Mp3Audio longAudio = test::decodeMp3File(output.file("3.mp3"));
        EXPECT_GT(shortAudio.seconds(), 0.2);
        // The long texts have more than fifteen times the characters of the short ones, so a
        // factor of three leaves ample room for pauses and differences in pace.
        EXPECT_GT(longAudio.seconds(), 3 * shortAudio.seconds());
    }
}

// The conversion must not create its output folder on demand. The empty first chapter is there so
// that the failure does not depend on the first position having something to speak.
TEST(AudioConvertOffline, MissingOutputFolderFailsAndCreatesNothing) {
    ScratchDir scratch;
    const fs::path missing = scratch.path() / "no such folder";
    const auto client = platform::makeOfflineSpeechClient();
    EXPECT_THROW(audioConvert({"", "Hello."}, missing.string(), "en", *client), Error);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

}  // namespace
}  // namespace sorrelin
