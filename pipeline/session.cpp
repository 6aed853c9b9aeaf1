/*
 * Builds the default output folder and the console lines that carry a path or a language. The
 * functions only return strings; printing is left to the caller.
 */
#include "pipeline/session.h"

#include <filesystem>

#include "platform/file_names.h"

namespace sorrelin {

std::string defaultOutputFolder(const std::string& homeDirectory) {
    return platform::utf8FromPath(platform::pathFromUtf8(homeDirectory) / "Downloads");
}

std::string selectedLine(const std::string& pdf) { return pdf + " selected."; }

std::string keptEditFileLine(const std::string& keptAs) {
    return "Your earlier edit file was kept as " + keptAs + ".";
}

std::string convertingLine(const std::string& language) {
    return "Converting to " + language + ".";
}

}  // namespace sorrelin
