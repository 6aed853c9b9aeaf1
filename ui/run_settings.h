#pragma once
// The run settings: one record shared by the whole user interface, filled with its defaults at
// start-up and never saved.

#include <string>

#include "pipeline/session.h"

namespace sorrelin {

// What InputFileName holds as long as no document has been chosen since the start.
inline constexpr const char* kNoSelectionMark = "Default.pdf";

struct RunSettings {
    std::string InputFileName = kNoSelectionMark;
    std::string OutputFileLocation;
    std::string TextFileName = kDefaultEditFile;
    std::string SelectedLanguage = kDefaultLanguage;
    int SelectedLanguageNumber = 0;
    int PagesPerChapter = kDefaultPagesPerChapter;

    // The defaults, with the output folder "Downloads" in `homeDirectory`, joined by the
    // platform's separator. The folder is neither tested nor created.
    static RunSettings withDefaults(const std::string& homeDirectory);
};

}  // namespace sorrelin
