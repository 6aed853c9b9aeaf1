#include "ui/main_window.h"

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "platform/desktop/catalogue.h"
#include "ui/dropped_input.h"

namespace sorrelin {

namespace {

// Window texts go through the message catalogue, which speaks UTF-8.
wxString translated(const char* text) { return wxString::FromUTF8(platform::translate(text)); }

}  // namespace

MainW::MainW(RunSettings& settings, const Services& services, wxWindow* parent, wxWindowID id,
             const wxString& title, long style)
    : wxFrame(parent, id, title, wxDefaultPosition, wxDefaultSize, style | wxDEFAULT_FRAME_STYLE),
      settings_(settings),
      services_(services) {
    // The window opens at this size whatever its texts need: nothing fits it to its contents
    // and no minimum is set, so the user may make it smaller than its contents.
    SetSize(432, 261);
    SetTitle(translated("Quillory"));

    MainPanel = new wxPanel(this, wxID_ANY);

    // The windows are created in the order the Tab key should visit them. The controls of each
    // framed row are the panel's children, not the box's, so they share one Tab chain.
    wxBoxSizer* sizer_1 = new wxBoxSizer(wxVERTICAL);

    wxBoxSizer* sizer_2 = new wxBoxSizer(wxVERTICAL);
    sizer_1->Add(sizer_2, 1, wxALL | wxEXPAND, 15);

    // Top framed row, only as wide as its contents.
    wxStaticBox* inputBox = new wxStaticBox(MainPanel, wxID_ANY, wxString());
    wxStaticBoxSizer* sizer_3 = new wxStaticBoxSizer(inputBox, wxHORIZONTAL);
    sizer_2->Add(sizer_3, 0, 0, 0);
    wxStaticText* PDFLabel =
        new wxStaticText(MainPanel, wxID_ANY, translated("Input File (PDF):     "));
    sizer_3->Add(PDFLabel, 1, wxALL, 1);
    SelectFile = new wxButton(MainPanel, wxID_ANY, translated("Select File"));
    sizer_3->Add(SelectFile, 0, 0, 0);
    SettingsButton = new wxButton(MainPanel, wxID_ANY, translated("Settings"));
    sizer_3->Add(SettingsButton, 0, wxLEFT, 129);

    // The middle takes all the height the window has to spare, below "Edit Selected File".
    wxBoxSizer* sizer_4 = new wxBoxSizer(wxVERTICAL);
    sizer_2->Add(sizer_4, 1, wxALL | wxEXPAND, 0);
    wxGridBagSizer* sizer_8 = new wxGridBagSizer(0, 0);
    sizer_4->Add(sizer_8, 0, wxEXPAND, 0);
    EditPage = new wxButton(MainPanel, wxID_ANY, translated("Edit Selected File"));
    sizer_8->Add(EditPage, wxGBPosition(0, 0), wxGBSpan(1, 1), wxTOP | wxBOTTOM, 20);

    // Bottom: a framed row across the full width, then "Convert" across the full width.
    wxBoxSizer* sizer_5 = new wxBoxSizer(wxVERTICAL);
    sizer_2->Add(sizer_5, 0, wxEXPAND, 0);
    wxStaticBox* outputBox = new wxStaticBox(MainPanel, wxID_ANY, wxString());
    wxStaticBoxSizer* sizer_6 = new wxStaticBoxSizer(outputBox, wxHORIZONTAL);
    sizer_5->Add(sizer_6, 1, wxTOP | wxBOTTOM | wxEXPAND, 12);
    wxStaticText* OutputLabel =
        new wxStaticText(MainPanel, wxID_ANY, translated("Choose Output Location:  "));
    sizer_6->Add(OutputLabel, 0, 0, 0);
    SelectFolder = new wxButton(MainPanel, wxID_ANY, translated("Select Folder"));
    sizer_6->Add(SelectFolder, 0, 0, 0);
    button_2 = new wxButton(MainPanel, wxID_ANY, translated("Convert"));
    sizer_5->Add(button_2, 0, wxEXPAND, 0);

    MainPanel->SetSizer(sizer_1);
    Layout();

    // A click travels from its button up through the panel to the frame, where its action runs.
    // Clicks made while the action works are dropped once it is over, not replayed.
    const auto bindAction = [this](void (MainW::*action)(wxCommandEvent&), wxButton* button) {
        Bind(
            wxEVT_BUTTON,
            [this, action](wxCommandEvent& event) {
                runDroppingQueuedInput([&] { (this->*action)(event); });
            },
            button->GetId());
    };
    bindAction(&MainW::SelectFilePress, SelectFile);
    bindAction(&MainW::SettingsClicked, SettingsButton);
    bindAction(&MainW::EditPagePressed, EditPage);
    bindAction(&MainW::SelectFolderPressed, SelectFolder);
    bindAction(&MainW::StartConversion, button_2);
}

}  // namespace sorrelin
