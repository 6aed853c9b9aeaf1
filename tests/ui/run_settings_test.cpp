// The run settings every start begins with.

#include "ui/run_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sorrelin {
namespace {

TEST(RunSettings, StartFromTheDefaultsWithDownloadsInTheHomeFolder) {
    // The Downloads folder is named, not checked: it need not exist.
    for (const char* home : {"/home/tester", "/nonexistent/home", "/home/Zoë Dupré"}) {
        SCOPED_TRACE(home);
        const RunSettings settings = RunSettings::withDefaults(home);
        EXPECT_EQ(settings.InputFileName, "Default.pdf");
        EXPECT_EQ(settings.InputFileName, kNoSelectionMark);
        EXPECT_EQ(settings.OutputFileLocation,
                  (std::filesystem::path(home) / "Downloads").string());
        EXPECT_EQ(settings.TextFileName, "TextToEdit.txt");
        EXPECT_EQ(settings.SelectedLanguage, "en");
        EXPECT_EQ(settings.SelectedLanguageNumber, 0);
        EXPECT_EQ(settings.PagesPerChapter, 4);
    }
}

}  // namespace
}  // namespace sorrelin
