// The settings window, driven from inside its own event loop the way a user drives it: the main
// window's "Settings" button opens it, the picks are made in its drop-down menus while it
// shows, and its close box ends it.

#include "ui/settings_window.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/stattext.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/gui/gui_app.h"
#include "tests/support/pdf_writer.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

std::string text(const wxString& value) { return value.utf8_string(); }

std::vector<std::string> entries(const wxChoice* menu) {
    std::vector<std::string> all;
    for (unsigned int i = 0; i < menu->GetCount(); ++i) all.push_back(text(menu->GetString(i)));
    return all;
}

// The settings window that is open now, if any.
App* openSettingsWindow() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* settings = dynamic_cast<App*>(window)) return settings;
    }
    return nullptr;
}

// Clicks the main window's "Settings" button and runs `whileOpen` inside the settings window's
// own event loop, then closes the window the way its title bar's close box does.
void useSettingsWindow(MainW& main, const std::function<void(App&)>& whileOpen) {
    bool ranWhileOpen = false;
    wxTheApp->CallAfter([&] {
        App* window = openSettingsWindow();
        if (!window || !window->IsModal()) return;  // reported after the click
        ranWhileOpen = true;
        whileOpen(*window);
        window->Close();
    });
    click(main.SettingsButton);
    // Had the click shown no window, the scheduled function would only run here.
    processPendingEvents();
    EXPECT_TRUE(ranWhileOpen) << "the Settings button showed no settings window running its "
                                 "own event loop";
    EXPECT_EQ(openSettingsWindow(), nullptr) << "the settings window outlived the Settings action";
}

// A pick as the toolkit makes it when the user chooses `entry` from the drop-down list: the
// menu's selection changes, then the menu sends wxEVT_CHOICE.
void pick(wxChoice* menu, const std::string& entry) {
    const int index = menu->FindString(wxString::FromUTF8(entry), true);
    ASSERT_NE(index, wxNOT_FOUND) << "the menu offers no \"" << entry << "\"";
    menu->SetSelection(index);
    menu->SendSelectionChangedEvent(wxEVT_CHOICE);
}

struct Shown {
    std::string language;
    std::string pages;
};

Shown shownBy(App& window) {
    return {text(window.option_menu->GetStringSelection()),
            text(window.option_menuu->GetStringSelection())};
}

TEST(SettingsWindow, OpensWithTheDefaultsCentredOnTheScreenAndOwnedByNoWindow) {
    MainW& main = restartMainWindow();
    const RunSettings before = guiWorld().settings;

    useSettingsWindow(main, [&](App& window) {
        EXPECT_EQ(text(window.GetTitle()), "Settings");
        // 320 x 80 is the inside of the window; a title bar, where a window manager adds one,
        // comes on top of it.
        EXPECT_EQ(window.GetClientSize(), wxSize(320, 80));
        const wxRect screen = wxDisplay(&window).GetGeometry();
        EXPECT_EQ(window.GetPosition(),
                  screen.GetPosition() + (screen.GetSize() - window.GetSize()) / 2);
        EXPECT_EQ(window.GetParent(), nullptr);
        EXPECT_TRUE(window.HasFlag(wxDIALOG_NO_PARENT));
        EXPECT_TRUE(window.HasFlag(wxCLOSE_BOX));

        EXPECT_EQ(text(window.label->GetLabel()), "Select output language:");
        EXPECT_EQ(text(window.labell->GetLabel()), "Pages per Audio File:");
        EXPECT_EQ(entries(window.option_menu), (std::vector<std::string>{"en", "fr"}));
        EXPECT_EQ(entries(window.option_menuu),
                  (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
        EXPECT_EQ(shownBy(window).language, "en");
        EXPECT_EQ(shownBy(window).pages, "4");
        EXPECT_EQ(text(window.option_var), "en");
        EXPECT_EQ(text(window.option_varr), "4");
    });

    // Opening and closing without a pick changes nothing.
    EXPECT_EQ(guiWorld().settings.SelectedLanguage, before.SelectedLanguage);
    EXPECT_EQ(guiWorld().settings.SelectedLanguageNumber, before.SelectedLanguageNumber);
    EXPECT_EQ(guiWorld().settings.PagesPerChapter, before.PagesPerChapter);
}

TEST(SettingsWindow, LaysOutLabelsAndMenusOnATwoByTwoGridAtTheTopLeft) {
    MainW& main = restartMainWindow();

    useSettingsWindow(main, [&](App& window) {
        const wxRect label = window.label->GetRect();
        const wxRect labell = window.labell->GetRect();
        const wxRect menu = window.option_menu->GetRect();
        const wxRect menuu = window.option_menuu->GetRect();

        // Column 0 is as wide as the wider label; each widget sits at its cell's west edge,
        // 5 pixels in, and column 1 starts after column 0's right and its own left margin.
        EXPECT_EQ(label.x, 5);
        EXPECT_EQ(labell.x, 5);
        const int column0 = std::max(window.label->GetBestSize().x, window.labell->GetBestSize().x);
        EXPECT_EQ(menu.x, 5 + column0 + 5 + 5);
        EXPECT_EQ(menuu.x, menu.x);
        // Nothing stretches.
        EXPECT_EQ(label.GetSize(), window.label->GetBestSize());
        EXPECT_EQ(menu.GetSize(), window.option_menu->GetBestSize());
        EXPECT_EQ(menuu.GetSize(), window.option_menuu->GetBestSize());
        // The first row starts 5 pixels below the top; in each row the label is centred on
        // the menu beside it (to the pixel that halving rounds off), and row 1 lies below row 0.
        EXPECT_EQ(std::min(label.y, menu.y), 5);
        EXPECT_NEAR(2 * label.y + label.height, 2 * menu.y + menu.height, 1);
        EXPECT_NEAR(2 * labell.y + labell.height, 2 * menuu.y + menuu.height, 1);
        EXPECT_GE(std::min(labell.y, menuu.y), std::max(label.GetBottom(), menu.GetBottom()));
    });
}

TEST(SettingsWindow, SettingsItCannotShowAreReportedAndLeftAsTheyWere) {
    struct Damaged {
        int languageNumber;
        int pages;
        const char* named;
    };
    for (const Damaged& damaged :
         {Damaged{2, 4, "language number 2"}, Damaged{0, 0, "0 pages per audio file"},
          Damaged{0, 11, "11 pages per audio file"}}) {
        SCOPED_TRACE(damaged.named);
        MainW& main = restartMainWindow();
        GuiWorld& world = guiWorld();
        world.settings.SelectedLanguageNumber = damaged.languageNumber;
        world.settings.PagesPerChapter = damaged.pages;
        // Should a window open after all, it is closed again rather than left waiting.
        wxTheApp->CallAfter([] {
            if (App* window = openSettingsWindow()) window->Close();
        });

        click(main.SettingsButton);
        processPendingEvents();

        ASSERT_EQ(world.dialogs.boxes.size(), 1u);
        EXPECT_EQ(world.dialogs.boxes[0].kind, "error");
        EXPECT_NE(world.dialogs.boxes[0].text.find(damaged.named), std::string::npos)
            << world.dialogs.boxes[0].text;
        EXPECT_EQ(world.settings.SelectedLanguage, "en");
        EXPECT_EQ(world.settings.SelectedLanguageNumber, damaged.languageNumber);
        EXPECT_EQ(world.settings.PagesPerChapter, damaged.pages);
        EXPECT_EQ(openSettingsWindow(), nullptr);
    }
}

struct PickCase {
    const char* name;
    std::vector<std::string> languagePicks;
    std::vector<std::string> pagePicks;
    std::string language;
    int languageNumber;
    int pages;
    // What the next window shows, and at which position of its menus.
    int languagePosition;
    int pagesPosition;
};

void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }

class SettingsWindowPicks : public testing::TestWithParam<PickCase> {};

TEST_P(SettingsWindowPicks, AreWrittenAtOnceAndShownByTheNextWindow) {
    const PickCase& c = GetParam();
    MainW& main = restartMainWindow();
    const RunSettings& settings = guiWorld().settings;

    useSettingsWindow(main, [&](App& window) {
        for (const std::string& language : c.languagePicks) pick(window.option_menu, language);
        for (const std::string& pages : c.pagePicks) pick(window.option_menuu, pages);
        // Written while the window is still open, with no confirmation step.
        EXPECT_EQ(settings.SelectedLanguage, c.language);
        EXPECT_EQ(settings.SelectedLanguageNumber, c.languageNumber);
        EXPECT_EQ(settings.PagesPerChapter, c.pages);
        EXPECT_EQ(text(window.option_var), c.language);
        EXPECT_EQ(text(window.option_varr), std::to_string(c.pages));
    });

    // Closing undoes nothing.
    EXPECT_EQ(settings.SelectedLanguage, c.language);
    EXPECT_EQ(settings.SelectedLanguageNumber, c.languageNumber);
    EXPECT_EQ(settings.PagesPerChapter, c.pages);

    // A new window on the next click, built from what was picked last.
    useSettingsWindow(main, [&](App& window) {
        EXPECT_EQ(shownBy(window).language, c.language);
        EXPECT_EQ(shownBy(window).pages, std::to_string(c.pages));
        EXPECT_EQ(window.option_menu->GetSelection(), c.languagePosition);
        EXPECT_EQ(window.option_menuu->GetSelection(), c.pagesPosition);
        EXPECT_EQ(text(window.option_var), c.language);
        EXPECT_EQ(text(window.option_varr), std::to_string(c.pages));
    });
}

INSTANTIATE_TEST_SUITE_P(
    , SettingsWindowPicks,
    testing::Values(
        PickCase{"French", {"fr"}, {}, "fr", 1, 4, 1, 3},
        PickCase{"EnglishAfterFrench", {"fr", "en"}, {}, "en", 0, 4, 0, 3},
        PickCase{"TenPagesTheLastEntry", {}, {"10"}, "en", 0, 10, 0, 9},
        PickCase{"OnePageTheFirstEntry", {}, {"1"}, "en", 0, 1, 0, 0},
        PickCase{"TheEntriesAlreadyShown", {"en"}, {"4"}, "en", 0, 4, 0, 3},
        PickCase{"SeveralPicksTheLastWins", {"fr", "en", "fr"}, {"2", "7", "3"}, "fr", 1, 3, 1, 2},
        PickCase{"NoPick", {}, {}, "en", 0, 4, 0, 3}),
    [](const testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST(SettingsWindow, PicksReachTheNextConversion) {
    ScratchDir scratch;
    WorkingDirectory inScratch(scratch.path());
    const std::string output = scratch.file("audio");
    std::filesystem::create_directory(output);
    const std::string pdf = scratch.file("book.pdf");
    writePdf(pdf, {"Alpha page", "Bravo page", "Charlie page", "Delta page", "Echo page"});

    MainW& main = restartMainWindow(scratch.path().string());
    GuiWorld& world = guiWorld();
    world.settings.OutputFileLocation = output;

    useSettingsWindow(main, [&](App& window) {
        pick(window.option_menu, "fr");
        pick(window.option_menuu, "2");
    });
    world.dialogs.fileAnswers.push_back(pdf);
    click(main.SelectFile);
    click(main.button_2);

    EXPECT_NE(world.out.str().find("Converting to fr.\n"), std::string::npos) << world.out.str();
    // The recording speech client writes the language code and the chapter's text into each
    // audio file, so the files show how the pages were grouped and in which language.
    const std::vector<std::string> everyPage = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};
    const std::vector<std::vector<std::string>> chapters = {
        {"Alpha", "Bravo"}, {"Charlie", "Delta"}, {"Echo"}};
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const std::string audio =
            (std::filesystem::path(output) / (std::to_string(i + 1) + ".mp3")).string();
        ASSERT_TRUE(std::filesystem::exists(audio)) << audio << "\n" << world.err.str();
        const std::string content = readFile(audio);
        EXPECT_EQ(content.substr(0, 3), "fr\n") << audio;
        for (const std::string& page : everyPage) {
            const bool inChapter =
                std::find(chapters[i].begin(), chapters[i].end(), page) != chapters[i].end();
            EXPECT_EQ(content.find(page) != std::string::npos, inChapter)
                << page << " in " << audio << ": " << content;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(output) / "4.mp3"));
}

}  // namespace
}  // namespace sorrelin::test
