// The main window as the application object builds it at start-up: its texts, its layout when
// the user resizes it, and the order in which Tab visits its buttons.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "tests/support/gui/gui_app.h"

namespace sorrelin::test {
namespace {

std::string text(const wxString& label) { return label.utf8_string(); }

std::vector<wxWindow*> panelChildren(MainW& window) {
    const wxWindowList& children = window.MainPanel->GetChildren();
    return {children.begin(), children.end()};
}

// Rectangles of the main window's pieces, relative to the panel, in the order the panel holds
// them: input box, input label, Select File, Settings, Edit Selected File, output box, output
// label, Select Folder, Convert.
std::vector<wxRect> childRects(MainW& window) {
    std::vector<wxRect> rects;
    for (wxWindow* child : panelChildren(window)) rects.push_back(child->GetRect());
    return rects;
}

enum Piece {
    kInputBox,
    kInputLabel,
    kSelectFile,
    kSettings,
    kEditPage,
    kOutputBox,
    kOutputLabel,
    kSelectFolder,
    kConvert,
    kPieceCount
};

// Resizes the frame as a user dragging its border would, and lets the layout follow.
void resize(MainW& window, int width, int height) {
    window.SetSize(width, height);
    window.Layout();
    processPendingEvents();
}

TEST(MainWindow, IsTheApplicationsOnlyTopWindowWithTitleStyleAndSize) {
    MainW& window = restartMainWindow();
    EXPECT_EQ(guiApp().MainWindow, &window);
    EXPECT_EQ(wxTheApp->GetTopWindow(), &window);
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(wxTopLevelWindows.GetCount(), 1u);

    EXPECT_EQ(text(window.GetTitle()), "Quillory");
    EXPECT_EQ(window.GetWindowStyleFlag(), wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(window.GetSize(), wxSize(432, 261));
    // Nothing fits the window to its contents or keeps it from being made smaller.
    EXPECT_EQ(window.GetMinSize(), wxDefaultSize);

    ASSERT_EQ(window.GetChildren().GetCount(), 1u);
    EXPECT_EQ(window.GetChildren().GetFirst()->GetData(), window.MainPanel);
    // The panel fills the frame's client area.
    EXPECT_EQ(window.MainPanel->GetSize(), window.GetClientSize());
}

TEST(MainWindow, ShowsItsTextsExactlyWithTheBoxesUnlabelled) {
    MainW& window = restartMainWindow();

    struct Expected {
        const char* kind;
        const char* label;
    };
    const Expected expected[kPieceCount] = {
        {"box", ""},
        {"text", "Input File (PDF):     "},
        {"button", "Select File"},
        {"button", "Settings"},
        {"button", "Edit Selected File"},
        {"box", ""},
        {"text", "Choose Output Location:  "},
        {"button", "Select Folder"},
        {"button", "Convert"},
    };

    const std::vector<wxWindow*> children = panelChildren(window);
    ASSERT_EQ(children.size(), std::size(expected));
    for (std::size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE("panel child " + std::to_string(i));
        const std::string kind = dynamic_cast<wxStaticBox*>(children[i])    ? "box"
                                 : dynamic_cast<wxStaticText*>(children[i]) ? "text"
                                 : dynamic_cast<wxButton*>(children[i])     ? "button"
                                                                            : "other";
        EXPECT_EQ(kind, expected[i].kind);
        EXPECT_EQ(text(children[i]->GetLabel()), expected[i].label);
    }
    EXPECT_EQ(children[kSelectFile], window.SelectFile);
    EXPECT_EQ(children[kSettings], window.SettingsButton);
    EXPECT_EQ(children[kEditPage], window.EditPage);
    EXPECT_EQ(children[kSelectFolder], window.SelectFolder);
    EXPECT_EQ(children[kConvert], window.button_2);
}

TEST(MainWindow, TabVisitsTheButtonsInTheirOrder) {
    MainW& window = restartMainWindow();
    const std::vector<wxWindow*> inOrder = {window.SelectFile, window.SettingsButton,
                                            window.EditPage, window.SelectFolder, window.button_2};

    // Keyboard navigation walks the panel's children from the first to the last. (Pressing Tab
    // for real needs the display's input focus, which other test programs on the same display
    // may take, so the order itself is checked.)
    std::vector<wxWindow*> visited;
    for (wxWindow* child = window.MainPanel->GetChildren().GetFirst()->GetData(); child;
         child = child->GetNextSibling()) {
        if (child->CanAcceptFocusFromKeyboard()) visited.push_back(child);
    }
    EXPECT_EQ(visited, inOrder);
}

TEST(MainWindow, KeepsItsMarginsAndGaps) {
    MainW& window = restartMainWindow();
    // Large enough in both directions that no row is squeezed, whatever the theme's sizes.
    resize(window, 832, 461);
    const std::vector<wxRect> r = childRects(window);
    ASSERT_EQ(r.size(), static_cast<std::size_t>(kPieceCount));
    const wxSize panel = window.MainPanel->GetClientSize();

    EXPECT_EQ(r[kInputBox].GetTopLeft(), wxPoint(15, 15));
    EXPECT_EQ(r[kSettings].GetLeft() - r[kSelectFile].GetRight() - 1, 129);
    EXPECT_EQ(r[kEditPage].GetLeft(), 15);
    EXPECT_EQ(r[kEditPage].GetTop() - r[kInputBox].GetBottom() - 1, 20);
    EXPECT_EQ(r[kOutputBox].GetLeft(), 15);
    EXPECT_EQ(r[kOutputBox].GetWidth(), panel.GetWidth() - 30);
    EXPECT_EQ(r[kConvert].GetTop() - r[kOutputBox].GetBottom() - 1, 12);
    EXPECT_EQ(r[kConvert].GetLeft(), 15);
    EXPECT_EQ(r[kConvert].GetWidth(), panel.GetWidth() - 30);
    EXPECT_EQ(panel.GetHeight() - r[kConvert].GetBottom() - 1, 15);
}

TEST(MainWindow, ATallerWindowAddsSpaceOnlyBelowEditSelectedFile) {
    MainW& window = restartMainWindow();
    processPendingEvents();
    const std::vector<wxRect> before = childRects(window);
    const int panelBefore = window.MainPanel->GetClientSize().GetHeight();

    resize(window, 432, 461);
    EXPECT_EQ(window.GetSize(), wxSize(432, 461));
    const std::vector<wxRect> after = childRects(window);
    const int panelAfter = window.MainPanel->GetClientSize().GetHeight();
    ASSERT_EQ(after.size(), before.size());
    ASSERT_EQ(panelAfter - panelBefore, 200);

    for (Piece unmoved : {kInputBox, kInputLabel, kSelectFile, kSettings, kEditPage}) {
        SCOPED_TRACE("piece " + std::to_string(unmoved));
        EXPECT_EQ(after[unmoved], before[unmoved]);
    }
    for (Piece moved : {kOutputBox, kOutputLabel, kSelectFolder, kConvert}) {
        SCOPED_TRACE("piece " + std::to_string(moved));
        wxRect expected = before[moved];
        expected.Offset(0, 200);
        EXPECT_EQ(after[moved], expected);
    }
    EXPECT_EQ(panelAfter - after[kConvert].GetBottom(), panelBefore - before[kConvert].GetBottom());
}

TEST(MainWindow, AWiderWindowStretchesOnlyTheBottomRows) {
    MainW& window = restartMainWindow();
    processPendingEvents();
    const std::vector<wxRect> before = childRects(window);

    resize(window, 632, 261);
    const std::vector<wxRect> after = childRects(window);
    ASSERT_EQ(after.size(), before.size());
    for (Piece unmoved : {kEditPage, kOutputLabel, kSelectFolder}) {
        SCOPED_TRACE("piece " + std::to_string(unmoved));
        EXPECT_EQ(after[unmoved], before[unmoved]);
    }
    for (Piece stretched : {kOutputBox, kConvert}) {
        SCOPED_TRACE("piece " + std::to_string(stretched));
        wxRect expected = before[stretched];
        expected.SetWidth(expected.GetWidth() + 200);
        EXPECT_EQ(after[stretched], expected);
    }
}

TEST(MainWindow, TheTopRowKeepsItsNaturalWidthInAWideWindow) {
    MainW& window = restartMainWindow();
    wxSizer* topRow = panelChildren(window)[kInputBox]->GetContainingSizer();
    ASSERT_NE(topRow, nullptr);
    const int naturalWidth = topRow->GetMinSize().GetWidth();

    // At 432 pixels the row may already fill the window (the theme decides how wide buttons
    // are), so it is watched from a width where it fits.
    resize(window, 632, 261);
    const std::vector<wxRect> wide = childRects(window);
    resize(window, 832, 261);
    const std::vector<wxRect> wider = childRects(window);

    EXPECT_EQ(wide[kInputBox].GetWidth(), naturalWidth);
    EXPECT_LT(wide[kInputBox].GetRight(), window.MainPanel->GetClientSize().GetWidth() - 15);
    for (Piece unmoved : {kInputBox, kInputLabel, kSelectFile, kSettings}) {
        SCOPED_TRACE("piece " + std::to_string(unmoved));
        EXPECT_EQ(wider[unmoved], wide[unmoved]);
    }
}

TEST(MainWindow, MayBeMadeSmallerThanItsContents) {
    MainW& window = restartMainWindow();
    resize(window, 200, 120);
    EXPECT_EQ(window.GetSize(), wxSize(200, 120));
    EXPECT_LT(window.MainPanel->GetClientSize().GetWidth(),
              panelChildren(window)[kInputBox]->GetContainingSizer()->GetMinSize().GetWidth());
}

}  // namespace
}  // namespace sorrelin::test
