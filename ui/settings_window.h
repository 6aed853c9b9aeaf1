#pragma once
// The settings window: the speech language and the pages per audio file, each picked from a
// drop-down menu and written into the run settings the moment it is picked. There is no OK or
// Cancel; closing the window keeps every pick.

#include <wx/dialog.h>
#include <wx/string.h>

#include <array>

#include "ui/run_settings.h"

class wxChoice;
class wxCommandEvent;
class wxStaticText;

namespace sorrelin {

class App : public wxDialog {
public:
    // Builds the window from the current settings, centred on the screen and owned by no other
    // window; ShowModal() then runs it until its close box is used.
    explicit App(RunSettings& settings);

    // The language codes offered, in menu order; a code's position is its language number.
    std::array<wxString, 2> languages;
    // The page counts offered, as text; the count n stands at position n - 1.
    std::array<wxString, 10> second;
    // What the language menu and the pages menu show.
    wxString option_var;
    wxString option_varr;

    wxStaticText* label = nullptr;
    wxChoice* option_menu = nullptr;
    wxStaticText* labell = nullptr;
    wxChoice* option_menuu = nullptr;

    // Builds the two labels and the two menus and lays them out on a two-by-two grid.
    void create_wigets();
    // Called after each pick in the language menu, once option_var holds it.
    void option_changed(wxCommandEvent& event);
    // Called after each pick in the pages menu, once option_varr holds it.
    void option_changedd(wxCommandEvent& event);

private:
    RunSettings& settings_;
};

}  // namespace sorrelin
