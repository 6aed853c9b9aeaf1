#include "ui/main_window.h"

namespace sorrelin {

// TEMPORARY while the Convert action is being written.
void MainW::StartConversion(wxCommandEvent&) {}

}  // namespace sorrelin
