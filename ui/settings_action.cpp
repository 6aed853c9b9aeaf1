#include "ui/main_window.h"
#include "ui/settings_window.h"

namespace sorrelin {

// A new window on every click, built from the current settings. Its picks reach the settings
// as they are made, so there is nothing to collect when ShowModal returns, whichever way the
// window was closed.
void MainW::SettingsClicked(wxCommandEvent&) {
    App window(settings_);
    window.ShowModal();
}

}  // namespace sorrelin
