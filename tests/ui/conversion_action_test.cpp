// The Convert button driven through the real main window: its refusal before any import, the
// console lines and files of a conversion, and what an error leaves behind.

#include <gtest/gtest.h>
#include <wx/button.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/speech/offline/offline_speech.h"
#include "tests/support/gui/gui_app.h"
#include "tests/support/mp3_probe.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

const char* const kClosingLine =
    "Converted! Check your output location for the MP3. (Default is Downloads)\n";

// Six pages, one word each that appears nowhere else; four pages to an audio file gives two.
const std::vector<std::string> kBookPages = {"Alpha", "Bravo", "Charlie",
                                             "Delta", "Echo",  "Foxtrot"};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The engine the action makes lives only as long as the conversion; this one hands every
// request to a recorder that the case owns, so what was asked can be read afterwards.
class ForwardingSpeechClient : public platform::SpeechClient {
public:
    explicit ForwardingSpeechClient(platform::SpeechClient& target) : target_(target) {}
    std::unique_ptr<platform::SpeechRequest> buildRequest(
        const std::string& text, const std::string& languageCode) override {
        return target_.buildRequest(text, languageCode);
    }
    std::string voiceDescription(const std::string& languageCode) const override {
        return target_.voiceDescription(languageCode);
    }

private:
    platform::SpeechClient& target_;
};

// Each case runs in its own working directory, where the import writes the edit file, with
// its own home folder, so the default output folder is the case's own as well.
class ConversionActionTest : public testing::Test {
protected:
    ConversionActionTest()
        : workingDirectory_(scratch_.path()),
          home_(scratch_.path() / "home"),
          output_(scratch_.path() / "chosen output") {
        fs::create_directories(output_);
        restart();
    }

    void restart() {
        window_ = &restartMainWindow(home_.string());
        speakTo(recorder_);
    }

    // Every conversion from now on speaks through `recorder`.
    void speakTo(RecordingSpeechClient& recorder) {
        world().speechFactory = [this, &recorder]() -> std::unique_ptr<platform::SpeechClient> {
            ++enginesMade_;
            return std::make_unique<ForwardingSpeechClient>(recorder);
        };
    }

    GuiWorld& world() { return guiWorld(); }
    MainW& window() { return *window_; }
    fs::path defaultOutput() const { return home_ / "Downloads"; }

    // Imports a PDF of `pages` and chooses the case's output folder, as a user would, then
    // clears the console and the boxes so that what follows is the conversion's alone.
    void importAndChooseFolder(const std::vector<std::string>& pages) {
        const std::string pdf = scratch_.file("book.pdf");
        writePdf(pdf, pages);
        world().dialogs.fileAnswers.push_back(pdf);
        click(window().SelectFile);
        ASSERT_TRUE(contains(world().out.str(), "Finished importing.\n")) << world().err.str();
        world().dialogs.folderAnswers.push_back(output_.string());
        click(window().SelectFolder);
        ASSERT_EQ(world().settings.OutputFileLocation, output_.string());
        clearConsoleAndBoxes();
    }

    void clearConsoleAndBoxes() {
        world().out.str("");
        world().err.str("");
        world().dialogs.boxes.clear();
    }

    void convert() { click(window().button_2); }

    std::string audioPath(int number) const {
        return (output_ / (std::to_string(number) + ".mp3")).string();
    }

    ScratchDir scratch_;
    WorkingDirectory workingDirectory_;
    fs::path home_;
    fs::path output_;
    MainW* window_ = nullptr;
    RecordingSpeechClient recorder_;
    int enginesMade_ = 0;
};

TEST_F(ConversionActionTest, RefusesBeforeAnyDocumentWasChosen) {
    const std::string earlierEditFile = "an edit file left by an earlier run<page>\nOld<page>\n";
    for (const bool editFileLeftBehind : {false, true}) {
        SCOPED_TRACE(editFileLeftBehind ? "edit file from an earlier run" : "no edit file");
        restart();
        if (editFileLeftBehind) writeFile("TextToEdit.txt", earlierEditFile);
        fs::create_directories(defaultOutput());

        convert();

        EXPECT_EQ(world().out.str(), "File not selected.\n");
        EXPECT_EQ(world().err.str(), "");
        EXPECT_EQ(
            world().dialogs.boxes,
            (std::vector<ShownBox>{{"error", "Error", "File not selected. Please select a PDF."}}));
        EXPECT_EQ(enginesMade_, 0) << "no speech engine may be started";
        EXPECT_TRUE(fs::is_empty(defaultOutput()));
        EXPECT_TRUE(fs::is_empty(output_));
        if (editFileLeftBehind) {
            EXPECT_EQ(readFile("TextToEdit.txt"), earlierEditFile);
        }
    }
}

TEST_F(ConversionActionTest, SpeaksTheEditFileFourPagesToAFileInTheChosenFolder) {
    importAndChooseFolder(kBookPages);
    convert();

    EXPECT_EQ(world().out.str(), std::string("Converting to en.\n") + kClosingLine);
    EXPECT_EQ(world().err.str(), "");
    EXPECT_TRUE(world().dialogs.boxes.empty()) << "success shows no box";

    ASSERT_EQ(recorder_.calls.size(), 2u);
    const std::vector<std::vector<std::string>> expectedPages = {
        {kBookPages.begin(), kBookPages.begin() + 4}, {kBookPages.begin() + 4, kBookPages.end()}};
    for (std::size_t chapter = 0; chapter < 2; ++chapter) {
        const SpeechCall& call = recorder_.calls[chapter];
        EXPECT_EQ(call.languageCode, "en");
        EXPECT_EQ(call.path, audioPath(int(chapter) + 1));
        EXPECT_EQ(readFile(call.path), RecordingSpeechClient::fileContent(call));
        for (const std::string& word : kBookPages) {
            const auto& pages = expectedPages[chapter];
            const bool inThisChapter = std::find(pages.begin(), pages.end(), word) != pages.end();
            EXPECT_EQ(contains(call.text, word), inThisChapter)
                << word << " in chapter " << chapter + 1 << ": " << call.text;
        }
    }
    EXPECT_EQ(fileNamesIn(output_), (std::set<std::string>{"1.mp3", "2.mp3"}));
    EXPECT_TRUE(fileNamesIn(defaultOutput()).empty()) << "only the chosen folder gets audio";
}

TEST_F(ConversionActionTest, ReadsEditsAndSettingsAnewOnEveryClick) {
    importAndChooseFolder(kBookPages);
    convert();
    ASSERT_EQ(recorder_.calls.size(), 2u);

    // The user edits the first page, then picks French and one page per file.
    std::string editFile = readFile("TextToEdit.txt");
    const std::size_t alpha = editFile.find("Alpha");
    ASSERT_NE(alpha, std::string::npos);
    editFile.replace(alpha, 5, "Bonjour");
    writeFile("TextToEdit.txt", editFile);
    world().settings.SelectedLanguage = "fr";
    world().settings.PagesPerChapter = 1;
    clearConsoleAndBoxes();
    recorder_.calls.clear();
    convert();

    EXPECT_EQ(world().out.str(), std::string("Converting to fr.\n") + kClosingLine);
    ASSERT_EQ(recorder_.calls.size(), kBookPages.size());
    EXPECT_TRUE(contains(recorder_.calls[0].text, "Bonjour")) << recorder_.calls[0].text;
    EXPECT_FALSE(contains(recorder_.calls[0].text, "Alpha"));
    for (std::size_t i = 0; i < recorder_.calls.size(); ++i) {
        EXPECT_EQ(recorder_.calls[i].languageCode, "fr");
        EXPECT_EQ(recorder_.calls[i].path, audioPath(int(i) + 1));
    }
    // Files 1 and 2 of the first conversion were replaced.
    EXPECT_EQ(readFile(audioPath(2)), RecordingSpeechClient::fileContent(recorder_.calls[1]));
}

TEST_F(ConversionActionTest, OfflineEngineWritesRealAudio) {
    world().speechFactory = [] { return platform::makeOfflineSpeechClient(); };
    importAndChooseFolder(kBookPages);
    convert();

    EXPECT_EQ(world().out.str(), std::string("Converting to en.\n") + kClosingLine);
    EXPECT_EQ(world().err.str(), "");
    ASSERT_EQ(fileNamesIn(output_), (std::set<std::string>{"1.mp3", "2.mp3"}));
    for (const int number : {1, 2}) {
        const Mp3Audio audio = decodeMp3File(audioPath(number));
        EXPECT_GT(audio.seconds(), 0.5) << number << ".mp3";
    }
}

TEST_F(ConversionActionTest, MissingEditFileEndsTheConversionAfterTheFirstLine) {
    importAndChooseFolder(kBookPages);
    fs::remove("TextToEdit.txt");
    convert();

    EXPECT_EQ(world().out.str(), "Converting to en.\n");
    ASSERT_EQ(world().dialogs.boxes.size(), 1u);
    const ShownBox& box = world().dialogs.boxes.front();
    EXPECT_EQ(box.kind, "error");
    EXPECT_EQ(box.title, "Error");
    EXPECT_TRUE(contains(box.text, "TextToEdit.txt")) << box.text;
    EXPECT_EQ(world().err.str(), "Error: " + box.text + "\n");
    EXPECT_TRUE(recorder_.calls.empty()) << "nothing may be sent to the speech engine";
    EXPECT_TRUE(fs::is_empty(output_));

    // The window still works: a new import and conversion go through.
    importAndChooseFolder(kBookPages);
    convert();
    EXPECT_EQ(world().out.str(), std::string("Converting to en.\n") + kClosingLine);
    EXPECT_EQ(fileNamesIn(output_), (std::set<std::string>{"1.mp3", "2.mp3"}));
}

TEST_F(ConversionActionTest, FailingSpeechEngineKeepsTheEarlierFiles) {
    RecordingSpeechClient failing;
    failing.failAtSave = 2;
    speakTo(failing);
    importAndChooseFolder(kBookPages);
    world().settings.PagesPerChapter = 2;  // three files: Alpha Bravo, Charlie Delta, ...
    convert();

    EXPECT_EQ(world().out.str(), "Converting to en.\n");
    const std::string message = "the test speech service refused " + audioPath(2);
    EXPECT_EQ(world().dialogs.boxes, (std::vector<ShownBox>{{"error", "Error", message}}));
    EXPECT_EQ(world().err.str(), "Error: " + message + "\n");
    EXPECT_EQ(failing.calls.size(), 2u) << "nothing is asked for after the failing chapter";
    EXPECT_EQ(fileNamesIn(output_), (std::set<std::string>{"1.mp3"}));
    EXPECT_EQ(readFile(audioPath(1)), RecordingSpeechClient::fileContent(failing.calls[0]));

    // With a working engine the same click converts everything.
    speakTo(recorder_);
    clearConsoleAndBoxes();
    convert();
    EXPECT_EQ(world().out.str(), std::string("Converting to en.\n") + kClosingLine);
    EXPECT_TRUE(world().dialogs.boxes.empty());
    EXPECT_EQ(recorder_.calls.size(), 3u);
    EXPECT_EQ(fileNamesIn(output_), (std::set<std::string>{"1.mp3", "2.mp3", "3.mp3"}));
}

}  // namespace
}  // namespace sorrelin::test
