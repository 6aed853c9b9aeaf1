#include "platform/speech/offline/offline_speech.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/speech/offline/espeak_engine.h"
#include "tests/support/expect_error.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/process_state.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;
using platform::SpeechClient;

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text + " ";
    return all;
}

class OfflineSpeech : public testing::Test {
protected:
    // Renders `text` into a file of the scratch folder and decodes it.
    Mp3Audio render(const std::string& text, const std::string& language,
                    const std::string& name = "1.mp3") {
        const std::string path = dir_.file(name);
        client_->buildRequest(text, language)->saveTo(path);
        return decodeMp3File(path);
    }

    ScratchDir dir_;
    std::unique_ptr<SpeechClient> client_ = platform::makeOfflineSpeechClient();
};

TEST_F(OfflineSpeech, SpeaksEachLanguageAsMonoAudioThatGrowsWithTheText) {
    struct Case {
        const char* language;
        const char* sentence;
    };
    const Case cases[] = {
        {"en", "The river ran quietly past the old mill."},
        {"fr", "La rivière coulait doucement près du vieux moulin, à côté de l'église."},
        {"de", "Der Fluss floss leise an der alten Mühle vorbei."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const Mp3Audio once = render(c.sentence, c.language);
        const Mp3Audio fourTimes = render(repeated(c.sentence, 4), c.language);
        EXPECT_EQ(once.channels, 1);
        EXPECT_EQ(once.sampleRate, platform::EspeakEngine::instance().sampleRate());
        EXPECT_GT(once.seconds(), 1.0);
        EXPECT_GT(fourTimes.seconds(), 3 * once.seconds());
    }
}

// A text and a shorter one it must last clearly longer than: `factor` times at least.
struct LongerThan {
    std::string text;
    std::string shorter;
    double factor;
};

TEST_F(OfflineSpeech, MarkupLikeTextIsSpokenNotTakenAsMarkup) {
    // Read as markup, the tags would go unspoken, or "<" would swallow what follows it.
    const LongerThan cases[] = {
        {"apple <page> bridge", "apple bridge", 1.2},
        {"apple < bridge castle dragon", "apple", 2.0},
        {"apple <b>bridge castle</b> dragon", "apple bridge castle dragon", 1.2},
    };
    for (const LongerThan& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_GT(render(c.text, "en").seconds(), c.factor * render(c.shorter, "en").seconds());
    }
}

TEST_F(OfflineSpeech, ControlCharactersAreNeitherCommandsNorTheEndOfTheText) {
    const std::string tail = " and then everything after it is spoken as well, word by word.";
    const LongerThan cases[] = {
        // A zero byte would end the text for espeak.
        {std::string("The first part,") + '\0' + tail, "The first part,", 2.0},
        // U+0001 would start one of espeak's embedded commands, here "speak faster".
        {std::string("The first part, \x01") + "450S" + tail, "The first part," + tail, 1.2},
    };
    for (const LongerThan& c : cases) {
        SCOPED_TRACE(c.shorter);
        EXPECT_GT(render(c.text, "en").seconds(), c.factor * render(c.shorter, "en").seconds());
    }
}

TEST_F(OfflineSpeech, TextWithoutWordsStillGivesAPlayableFile) {
    for (const char* text : {"", " ", "... !? ;", "\n\t\n"}) {
        SCOPED_TRACE(std::string("\"") + text + "\"");
        const Mp3Audio audio = render(text, "en");
        EXPECT_EQ(audio.channels, 1);
        EXPECT_GT(audio.samples, 0);
    }
}

TEST_F(OfflineSpeech, AnUnknownLanguageCodeIsInvalidInputNamingIt) {
    // Codes that look like voice names, variants or paths must not reach espeak either.
    for (const char* code : {"xx", "", "en+f3", "../lang/gmw/en", "mb-en1"}) {
        EXPECT_TRUE(throwsNaming<InvalidInput>([&] { client_->buildRequest("Hello.", code); },
                                               {std::string("\"") + code + "\""}))
            << code;
    }
    EXPECT_TRUE(fileNamesIn(dir_.path()).empty());
}

TEST_F(OfflineSpeech, LanguageCodesAreMatchedWithoutRegardToCase) {
    EXPECT_EQ(render("Hello there.", "EN").channels, 1);
    EXPECT_EQ(render("Hello there.", "en-US").channels, 1);
}

TEST_F(OfflineSpeech, AMissingOutputFolderIsAnIoErrorNamingItAndNothingIsWritten) {
    const fs::path folder = dir_.path() / "missing";
    auto request = client_->buildRequest("Hello there.", "en");
    EXPECT_TRUE(throwsNaming<IoError>([&] { request->saveTo((folder / "1.mp3").string()); },
                                      {folder.string()}));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fileNamesIn(dir_.path()).empty());
}

TEST_F(OfflineSpeech, AnEarlierFileIsReplacedWholeAndNoTemporaryFileStays) {
    writeFile(dir_.file("1.mp3"), std::string(100000, 'x'));
    const Mp3Audio audio = render("A new chapter replaces the old file.", "en");
    EXPECT_GT(audio.seconds(), 1.0);
    EXPECT_NE(readFile(dir_.file("1.mp3")).substr(0, 100), std::string(100, 'x'));
    EXPECT_EQ(fileNamesIn(dir_.path()), std::set<std::string>{"1.mp3"});
}

TEST_F(OfflineSpeech, AFailedSaveKeepsTheEarlierFileAndTheEngineWorksOn) {
    const std::string earlier = "the earlier audio";
    writeFile(dir_.file("1.mp3"), earlier);
    auto request =
        client_->buildRequest(repeated("A chapter far too long for the disk.", 40), "en");
    {
        const FileSizeLimit limit(4096);
        EXPECT_THROW(request->saveTo(dir_.file("1.mp3")), IoError);
    }
    EXPECT_EQ(readFile(dir_.file("1.mp3")), earlier);
    EXPECT_EQ(fileNamesIn(dir_.path()), std::set<std::string>{"1.mp3"});
    // The stopped synthesis left espeak ready for the next chapter.
    EXPECT_GT(render("The next chapter is spoken in full.", "en", "2.mp3").seconds(), 1.0);
}

TEST_F(OfflineSpeech, TwoClientsOnTwoThreadsAtOnceEachGetTheirOwnSpeech) {
    const std::string english = repeated("The harbour lamps were lit one by one.", 3);
    const std::string french = repeated("Les lampes du port furent allumées une à une.", 3);
    const long long englishAlone = render(english, "en", "en-alone.mp3").samples;
    const long long frenchAlone = render(french, "fr", "fr-alone.mp3").samples;

    auto other = platform::makeOfflineSpeechClient();
    std::exception_ptr failure;
    std::thread second([&] {
        try {
            other->buildRequest(french, "fr")->saveTo(dir_.file("fr.mp3"));
        } catch (...) {
            failure = std::current_exception();
        }
    });
    client_->buildRequest(english, "en")->saveTo(dir_.file("en.mp3"));
    second.join();
    if (failure) std::rethrow_exception(failure);

    // espeak varies its timing a little from one run to the next, by well under a percent;
    // two jobs mixed into each other would differ by far more.
    EXPECT_NEAR(decodeMp3File(dir_.file("en.mp3")).samples, englishAlone, englishAlone / 50);
    EXPECT_NEAR(decodeMp3File(dir_.file("fr.mp3")).samples, frenchAlone, frenchAlone / 50);
}

TEST_F(OfflineSpeech, TheFileStartsWithTheFinishedLameTag) {
    render("Players read the length of the file from its first frame.", "en");
    const std::string start = readFile(dir_.file("1.mp3")).substr(0, 64);
    const std::size_t xing = start.find("Xing");
    ASSERT_NE(xing, std::string::npos);
    // The frame count, right after the flags, is zero in LAME's placeholder.
    EXPECT_NE(start.substr(xing + 8, 4), std::string(4, '\0'));
}

}  // namespace
}  // namespace sorrelin::test
