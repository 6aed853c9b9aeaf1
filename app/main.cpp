// The desktop program: fills the run settings, installs the message catalogue, then hands
// over to the application object and its main loop.

#include <wx/app.h>

#include <iostream>

#include "app/gui_sorrelin.h"
#include "platform/desktop/catalogue.h"
#include "platform/home_directory.h"
#include "platform/speech/speech_engines.h"

int main(int argc, char** argv) {
    using namespace sorrelin;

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

    // wxEntry owns the application object from here: it runs OnInit, then the main loop, and
    // deletes the object when the loop has returned.
    wxApp::SetInstance(new GUISorrelin(settings, services));
    return wxEntry(argc, argv);
}
