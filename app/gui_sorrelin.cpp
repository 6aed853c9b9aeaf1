/*
 * Builds the main window from the settings and services handed in at start, and passes an
 * exception that reaches the main loop to the error report through those same services.
 */
#include "app/gui_sorrelin.h"

#include <exception>
#include <ostream>

#include "ui/error_report.h"

namespace sorrelin {

GUISorrelin::GUISorrelin(RunSettings& settings, Services services)
    : settings_(settings), services_(std::move(services)) {}

bool GUISorrelin::OnInit() {
    MainWindow = new MainW(settings_, services_, nullptr, wxID_ANY, wxString());
    SetTopWindow(MainWindow);
    MainWindow->Show();
    return true;
}

bool GUISorrelin::OnExceptionInMainLoop() {
    reportActionError(std::current_exception(), services_.dialogs, services_.err);
    return true;
}

}  // namespace sorrelin
