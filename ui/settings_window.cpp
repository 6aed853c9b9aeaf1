#include "ui/settings_window.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>

#include "platform/errors.h"

namespace sorrelin {

namespace {

// The settings window is the only writer of these settings and offers nothing else, so a value
// outside its menus means they were damaged elsewhere; that is reported instead of showing a
// window with nothing picked.
void checkShownValue(bool offered, const std::string& what) {
    if (!offered) {
        throw InvalidInput("The settings window cannot show " + what +
                           ": only English (\"en\") or French (\"fr\") and 1 to 10 pages per "
                           "audio file are offered.");
    }
}

wxChoice* makeMenu(wxWindow* parent, const wxString* entries, int count, int shown) {
    auto* menu = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, count, entries);
    // Programmatic selection sends no wxEVT_CHOICE, so showing the first value calls no
    // callback.
    menu->SetSelection(shown);
    return menu;
}

}  // namespace

App::App(RunSettings& settings)
    // No owner: the window is not a child of the main window, and wxDIALOG_NO_PARENT keeps
    // ShowModal from quietly making the application's top window its owner.
    : wxDialog(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT),
      settings_(settings) {
    // The inside of the window: a title bar, where there is one, comes on top.
    SetClientSize(320, 80);
    Centre(wxBOTH);
    SetTitle("Settings");
    languages = {"en", "fr"};
    second = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    create_wigets();
}

void App::create_wigets() {
    const int language = settings_.SelectedLanguageNumber;
    checkShownValue(language >= 0 && language < int(languages.size()),
                    "language number " + std::to_string(language));
    const int pages = settings_.PagesPerChapter - 1;
    checkShownValue(pages >= 0 && pages < int(second.size()),
                    std::to_string(settings_.PagesPerChapter) + " pages per audio file");

    label = new wxStaticText(this, wxID_ANY, "Select output language:");
    option_menu = makeMenu(this, languages.data(), int(languages.size()), language);
    option_var = languages[language];
    labell = new wxStaticText(this, wxID_ANY, "Pages per Audio File:");
    option_menuu = makeMenu(this, second.data(), int(second.size()), pages);
    option_varr = second[pages];

    // A pick first lands in the menu's variable, then reaches its callback, which reads it.
    option_menu->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        option_var = option_menu->GetStringSelection();
        option_changed(event);
    });
    option_menuu->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        option_varr = option_menuu->GetStringSelection();
        option_changedd(event);
    });

    // Two columns and two rows at their contents' size, at the top left; every widget at the
    // west edge of its cell, centred vertically, with 5 pixels all round.
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    const int cell = wxLEFT | wxRIGHT | wxTOP | wxBOTTOM | wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
    grid->Add(label, 0, cell, 5);
    grid->Add(option_menu, 0, cell, 5);
    grid->Add(labell, 0, cell, 5);
    grid->Add(option_menuu, 0, cell, 5);
    // Not fitted: the inside of the window keeps its 320 x 80 pixels.
    SetSizer(grid);
}

void App::option_changed(wxCommandEvent&) {
    settings_.SelectedLanguage = option_var.utf8_string();
    settings_.SelectedLanguageNumber = option_var == "en" ? 0 : 1;
}

void App::option_changedd(wxCommandEvent&) {
    int pages = 0;
    // The menu offers only "1" to "10"; anything else would be a fault worth a clear message
    // rather than a page count the chapter grouping cannot use.
    if (!option_varr.ToInt(&pages) || pages < 1 || pages > static_cast<int>(second.size())) {
        throw InvalidInput("The pages per audio file \"" + option_varr.utf8_string() +
                           "\" is not a whole number from 1 to 10.");
    }
    settings_.PagesPerChapter = pages;
}

}  // namespace sorrelin
