// The desktop program: sets the locale and the interruption handling, fills the run settings,
// installs the message catalogue, then opens the display and hands over to the application
// object and its main loop.

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "app/gui_sorrelin.h"
#include "platform/console.h"
#include "platform/desktop/catalogue.h"
#include "platform/home_directory.h"
#include "platform/interruption.h"
#include "platform/speech/speech_engines.h"

namespace {

// Where the toolkit looked for a display, for the one line that says it found none.
std::string displayDescription() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0'))
        return "(neither DISPLAY nor WAYLAND_DISPLAY is set)";
    std::string description;
    if (x11 != nullptr && *x11 != '\0') description += "\"" + std::string(x11) + "\"";
    if (wayland != nullptr && *wayland != '\0')
        description += (description.empty() ? "\"" : " or \"") + std::string(wayland) + "\"";
    return description;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace sorrelin;

    std::setlocale(LC_ALL, "");
    platform::attachParentConsole();
    // Interrupted, the program removes what it was writing and ends as the signal would: the
    // window goes away.
    platform::installInterruptionHandling("sorrelin", platform::InterruptionEnding::Signal);

    const std::string home = platform::homeDirectory();
    if (home.empty()) {
        std::cerr << "sorrelin: cannot determine the home directory, which holds the default "
                     "output folder; set HOME and start again.\n";
        return 1;
    }
    static RunSettings settings = RunSettings::withDefaults(home);

    platform::installCatalogue("Sorrelin");

    static const auto dialogs = platform::makeNativeDialogs();
    static const auto shell = platform::makeDesktopShell();
    Services services{
        *dialogs, *shell,
        [] { return platform::makeSpeechClient(platform::speechSettingsFromEnvironment()); },
        std::cout, std::cerr};

    // What wxEntry does, with the display opened first: without one the toolkit would try to
    // show its complaint in a window and abort, so it is told to keep quiet and this program
    // says what is wrong in one line instead. The initializer deletes the application object
    // when the main loop has returned.
    wxApp::SetInstance(new GUISorrelin(settings, services));
    std::unique_ptr<wxInitializer> toolkit;
    {
        const wxLogNull quiet;
        toolkit = std::make_unique<wxInitializer>(argc, argv);
    }
    if (!toolkit->IsOk()) {
        std::cerr << "sorrelin: cannot open the display " << displayDescription()
                  << "; set DISPLAY or use sorrelin-cli.\n";
        return 1;
    }
    if (!wxTheApp->CallOnInit()) return 1;
    const int status = wxTheApp->OnRun();
    wxTheApp->OnExit();
    return status;
}
