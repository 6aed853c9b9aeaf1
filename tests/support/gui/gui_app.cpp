/*
 * Keeps one world of fakes and one application object for the whole test process, and rebuilds the
 * main window between tests. The application reaches the fakes through references, so a restart
 * resets the world's members in place and never replaces the world itself. Clicks and pending
 * events are then driven by hand from the test.
 */
#include "tests/support/gui/gui_app.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>

#include <stdexcept>

namespace sorrelin::test {

namespace {

Services makeServices(GuiWorld& world) {
    // The lambda looks up speechFactory at each call, so a factory set after the application was
    // built still takes effect.
    return Services{world.dialogs, world.shell, [&world] { return world.speechFactory(); },
                    world.out, world.err};
}

// The Convert action owns and deletes its client; this one forwards to the world's recording
// client, so what was asked stays readable after the action.
class ForwardingSpeechClient : public platform::SpeechClient {
public:
    explicit ForwardingSpeechClient(RecordingSpeechClient& target) : target_(target) {}
    std::unique_ptr<platform::SpeechRequest> buildRequest(
        const std::string& text, const std::string& languageCode) override {
        return target_.buildRequest(text, languageCode);
    }
    std::string voiceDescription(const std::string& languageCode) const override {
        return target_.voiceDescription(languageCode);
    }

private:
    RecordingSpeechClient& target_;
};

std::function<std::unique_ptr<platform::SpeechClient>()> recordingFactory(GuiWorld& world) {
    return [&world]() -> std::unique_ptr<platform::SpeechClient> {
        // Set only when a client is made, so after a restart a null pointer means this factory has
        // not been called.
        world.lastSpeechClient = &world.speech;
        return std::make_unique<ForwardingSpeechClient>(world.speech);
    };
}

}  // namespace

GuiWorld& guiWorld() {
    static GuiWorld world;
    return world;
}

GUISorrelin& guiApp() {
    // Created on first use and handed to wxWidgets, which deletes it in wxEntryCleanup.
    static GUISorrelin* app = new GUISorrelin(guiWorld().settings, makeServices(guiWorld()));
    return *app;
}

MainW& restartMainWindow(const std::string& homeDirectory) {
    GuiWorld& world = guiWorld();
    GUISorrelin& app = guiApp();
    if (app.MainWindow) {
        // Destroy only schedules a top-level window for deletion; the idle pass below carries it
        // out. Doing this before the resets also clears anything the old window records while
        // closing.
        app.MainWindow->Destroy();
        app.MainWindow = nullptr;
        app.ProcessIdle();  // deletes the destroyed window
    }
    world.settings = RunSettings::withDefaults(homeDirectory);
    world.homeDirectory = homeDirectory;
    world.dialogs.reset();
    world.shell.opened.clear();
    world.shell.failure.reset();
    world.out.str("");
    world.err.str("");
    world.speechFactory = recordingFactory(world);
    world.speech = RecordingSpeechClient();
    world.lastSpeechClient = nullptr;
    // Runs after the resets, so whatever building the window records is kept for the test.
    if (!app.OnInit() || !app.MainWindow) throw std::runtime_error("OnInit built no main window");
    processPendingEvents();
    return *app.MainWindow;
}

void click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    // The handler runs to its end before this returns.
    button->HandleWindowEvent(event);
}

void processPendingEvents() {
    // Idle work can queue new events, so several rounds are made; the fixed count keeps idle work
    // that always asks for more from repeating forever.
    for (int round = 0; round < 5; ++round) {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
            while (loop->Pending()) loop->Dispatch();
        }
        wxTheApp->ProcessIdle();
    }
}

}  // namespace sorrelin::test
