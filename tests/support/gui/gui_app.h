#pragma once
// The GUI tests' world: one real application object (GUISorrelin) on the Xvfb display, wired
// to scripted dialogs, a recording shell, a recording speech client and captured console
// streams. Each test starts from restartMainWindow().

#include <functional>
#include <memory>
#include <sstream>

#include "app/gui_sorrelin.h"
#include "tests/support/gui/scripted_desktop.h"
#include "tests/support/recording_speech_client.h"
#include "ui/run_settings.h"

class wxButton;

namespace sorrelin::test {

struct GuiWorld {
    RunSettings settings;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::ostringstream out;
    std::ostringstream err;
    // Makes the speech client of each conversion. By default it hands out clients that record
    // into `speech`, which outlives them; `lastSpeechClient` then points to `speech`.
    std::function<std::unique_ptr<platform::SpeechClient>()> speechFactory;
    RecordingSpeechClient speech;
    RecordingSpeechClient* lastSpeechClient = nullptr;
    std::string homeDirectory;
};

GuiWorld& guiWorld();
GUISorrelin& guiApp();

// Puts the world back to its start (default settings with `homeDirectory` as the home
// folder, empty scripts and records), closes the current main window and has the
// application object build a new one, exactly as at start-up.
MainW& restartMainWindow(const std::string& homeDirectory = "/home/tester");

// Sends a real click event from `button`, the way the toolkit does: an exception escaping the
// action goes to the application's OnExceptionInMainLoop.
void click(wxButton* button);

// Lets the toolkit handle what is pending (layout, size events, idle work).
void processPendingEvents();

}  // namespace sorrelin::test
