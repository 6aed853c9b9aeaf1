// Clicks on "Convert" made while a conversion runs are dropped, not replayed once it is over.
// The clicks are real: they go through the X server (XTest) to the window on a virtual display
// of this test's own, and the toolkit holds them while the conversion blocks its thread, as it
// does for a user's.

#include <gtest/gtest.h>
#include <wx/button.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/gui/gui_app.h"
#include "tests/support/gui/x_pointer.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

namespace fs = std::filesystem;

void clickOn(XPointer& pointer, wxButton* button) {
    const wxPoint corner = button->GetScreenPosition();
    const wxSize size = button->GetSize();
    pointer.clickAt(corner.x + size.x / 2, corner.y + size.y / 2);
}

// Writes a small file per chapter, and runs `duringSave` once, inside the first save: while the
// conversion holds the window's thread.
class ClickingSpeechClient : public platform::SpeechClient {
public:
    std::function<void()> duringSave;

    std::unique_ptr<platform::SpeechRequest> buildRequest(const std::string& text,
                                                          const std::string&) override {
        return std::make_unique<Request>(*this, text);
    }
    std::string voiceDescription(const std::string&) const override { return "engine=test\n"; }

private:
    class Request : public platform::SpeechRequest {
    public:
        Request(ClickingSpeechClient& client, std::string text)
            : client_(client), text_(std::move(text)) {}
        void speakInto(platform::AudioOutput& output, const platform::CancelToken*) override {
            if (auto once = std::exchange(client_.duringSave, nullptr)) once();
            output.write(text_);
        }

    private:
        ClickingSpeechClient& client_;
        std::string text_;
    };
};

// The Convert action owns the client it is given; this one hands the work to the test's own.
class ForwardingClient : public platform::SpeechClient {
public:
    explicit ForwardingClient(platform::SpeechClient& target) : target_(target) {}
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

std::size_t conversionsIn(const std::string& console) {
    std::size_t count = 0;
    for (std::size_t at = console.find("Converting to en."); at != std::string::npos;
         at = console.find("Converting to en.", at + 1))
        ++count;
    return count;
}

// Lets the toolkit handle what has arrived, for a while, as the main loop would.
void runEventsFor(std::chrono::milliseconds span, const std::function<bool()>& until = {}) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end && !(until && until())) {
        processPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(QueuedInput, ClicksOnConvertDuringAConversionAreDroppedAndLaterOnesWork) {
    ScratchDir scratch;
    const WorkingDirectory cwd(scratch.path());
    const fs::path output = scratch.path() / "audio";
    fs::create_directories(output);
    MainW& window = restartMainWindow((scratch.path() / "home").string());
    XPointer pointer;
    runEventsFor(std::chrono::milliseconds(500), [&] { return window.IsShownOnScreen(); });

    GuiWorld& world = guiWorld();
    writePdf(scratch.file("book.pdf"), {"One page.", "Two pages.", "Three.", "Four.", "Five."});
    world.dialogs.fileAnswers.push_back(scratch.file("book.pdf"));
    click(window.SelectFile);
    world.dialogs.folderAnswers.push_back(output.string());
    click(window.SelectFolder);
    ASSERT_EQ(world.settings.OutputFileLocation, output.string()) << world.err.str();

    ClickingSpeechClient speech;
    world.speechFactory = [&speech] {
        return std::unique_ptr<platform::SpeechClient>(new ForwardingClient(speech));
    };
    speech.duringSave = [&] {
        clickOn(pointer, window.button_2);
        clickOn(pointer, window.button_2);
    };
    world.out.str("");

    // The user's first click starts the conversion; two more arrive while it runs.
    click(window.button_2);
    runEventsFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(conversionsIn(world.out.str()), 1u) << world.out.str();

    // A click once the conversion is over is a new conversion.
    clickOn(pointer, window.button_2);
    runEventsFor(std::chrono::milliseconds(5000),
                 [&] { return conversionsIn(world.out.str()) >= 2; });
    EXPECT_EQ(conversionsIn(world.out.str()), 2u) << world.out.str();
    EXPECT_EQ(fileNamesIn(output), (std::set<std::string>{"1.mp3", "2.mp3"}));
}

}  // namespace
}  // namespace sorrelin::test
