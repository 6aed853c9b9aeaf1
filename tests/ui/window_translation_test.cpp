// The main window's texts go through the message catalogue of the domain "Sorrelin": with a
// catalogue installed, the title and the seven control texts show its translations, and the
// unlabelled boxes stay unlabelled. (Looking up the empty text would give the catalogue's
// header instead.) Kept apart from the other window tests because it changes the locale.

#include <gtest/gtest.h>
#include <libintl.h>
#include <wx/panel.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop/catalogue.h"
#include "tests/support/gui/gui_app.h"
#include "tests/support/scratch_dir.h"

namespace sorrelin::test {
namespace {

// A GNU message catalogue (.mo) without hash table: the originals sorted, as the lookup's
// binary search needs them.
std::string catalogue(const std::map<std::string, std::string>& translations) {
    const std::uint32_t count = static_cast<std::uint32_t>(translations.size());
    const std::uint32_t originalsTable = 28;
    const std::uint32_t translationsTable = originalsTable + 8 * count;
    std::uint32_t stringsAt = translationsTable + 8 * count;

    std::vector<std::uint32_t> words = {0x950412de,        0, count,    originalsTable,
                                        translationsTable, 0, stringsAt};
    std::string strings;
    std::vector<std::uint32_t> originals, translated;
    for (const auto& [original, translation] : translations) {
        originals.insert(originals.end(), {static_cast<std::uint32_t>(original.size()),
                                           stringsAt + static_cast<std::uint32_t>(strings.size())});
        strings += original + '\0';
    }
    for (const auto& [original, translation] : translations) {
        translated.insert(translated.end(),
                          {static_cast<std::uint32_t>(translation.size()),
                           stringsAt + static_cast<std::uint32_t>(strings.size())});
        strings += translation + '\0';
    }
    words.insert(words.end(), originals.begin(), originals.end());
    words.insert(words.end(), translated.begin(), translated.end());

    std::string bytes;
    for (std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(word >> shift);
    return bytes + strings;
}

TEST(MainWindowTranslation, ShowsTheCataloguesTextsAndLeavesTheBoxesUnlabelled) {
    const std::vector<std::string> texts = {
        "Quillory",           "Input File (PDF):     ",    "Select File",   "Settings",
        "Edit Selected File", "Choose Output Location:  ", "Select Folder", "Convert"};
    std::map<std::string, std::string> translations = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}};
    for (const std::string& text : texts) translations[text] = "«" + text + "»";

    ScratchDir catalogues;
    const std::filesystem::path folder = catalogues.path() / "xx" / "LC_MESSAGES";
    std::filesystem::create_directories(folder);
    writeFile((folder / "Sorrelin.mo").string(), catalogue(translations));
    // The lookup reads catalogues only under a locale other than "C"; LANGUAGE picks "xx".
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANGUAGE", "xx", 1);
    platform::installCatalogue("Sorrelin");
    bindtextdomain("Sorrelin", catalogues.path().c_str());

    MainW& window = restartMainWindow();

    EXPECT_EQ(window.GetTitle().utf8_string(), "«Quillory»");
    std::vector<std::string> labels;
    for (wxWindow* child : window.MainPanel->GetChildren())
        labels.push_back(child->GetLabel().utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{"", "«Input File (PDF):     »", "«Select File»",
                                                "«Settings»", "«Edit Selected File»", "",
                                                "«Choose Output Location:  »", "«Select Folder»",
                                                "«Convert»"}));
}

}  // namespace
}  // namespace sorrelin::test
