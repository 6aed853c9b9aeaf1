#pragma once
// What the desktop program and sorrelin-cli share, so that both read and write the same files
// and print the same lines: the defaults every run starts from and the console lines of an
// import and a conversion.

#include <string>

namespace sorrelin {

// The edit file, relative to the current working directory.
inline constexpr const char* kDefaultEditFile = "TextToEdit.txt";
inline constexpr const char* kDefaultLanguage = "en";
inline constexpr int kDefaultPagesPerChapter = 4;

// "Downloads" in `homeDirectory`, joined by the platform's separator. The folder is neither
// tested nor created.
std::string defaultOutputFolder(const std::string& homeDirectory);

// The console lines, in the order a whole run prints them.
std::string selectedLine(const std::string& pdf);
inline constexpr const char* kFinishedImportingLine = "Finished importing.";
// On the error stream, when an import kept the earlier edit file aside (at `keptAs`).
std::string keptEditFileLine(const std::string& keptAs);
std::string convertingLine(const std::string& language);
inline constexpr const char* kConvertedLine =
    "Converted! Check your output location for the MP3. (Default is Downloads)";

}  // namespace sorrelin
