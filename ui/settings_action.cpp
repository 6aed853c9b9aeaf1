#include "ui/main_window.h"

namespace sorrelin {

// TEMPORARY while the settings window is being written.
void MainW::SettingsClicked(wxCommandEvent&) {}

}  // namespace sorrelin
