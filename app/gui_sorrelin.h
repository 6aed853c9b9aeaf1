#pragma once
// The application object: builds the main window at start and reports the error that ends an
// action, then lets the main loop go on.

#include <wx/app.h>

#include "ui/main_window.h"
#include "ui/run_settings.h"
#include "ui/services.h"

namespace sorrelin {

class GUISorrelin : public wxApp {
public:
    GUISorrelin(RunSettings& settings, Services services);

    bool OnInit() override;
    // Prints the error to the error stream, shows it in an error box and returns true, so the
    // main loop carries on with the next event.
    bool OnExceptionInMainLoop() override;

    MainW* MainWindow = nullptr;

private:
    RunSettings& settings_;
    Services services_;
};

}  // namespace sorrelin
