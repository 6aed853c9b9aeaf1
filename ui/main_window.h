#pragma once
// The main window: five buttons, each starting one action.

#include <wx/frame.h>

#include "ui/run_settings.h"
#include "ui/services.h"

class wxButton;
class wxCommandEvent;
class wxPanel;

namespace sorrelin {

class MainW : public wxFrame {
public:
    // `style` is combined with wxDEFAULT_FRAME_STYLE; the rest reaches the frame unchanged.
    MainW(RunSettings& settings, const Services& services, wxWindow* parent, wxWindowID id,
          const wxString& title, long style = 0);

    wxPanel* MainPanel;
    wxButton* SelectFile;
    wxButton* SettingsButton;
    wxButton* EditPage;
    wxButton* SelectFolder;
    wxButton* button_2;

    void SelectFilePress(wxCommandEvent& event);
    void SettingsClicked(wxCommandEvent& event);
    void EditPagePressed(wxCommandEvent& event);
    void SelectFolderPressed(wxCommandEvent& event);
    void StartConversion(wxCommandEvent& event);

private:
    RunSettings& settings_;
    Services services_;
};

}  // namespace sorrelin
