#include "pipeline/session.h"

#include <filesystem>

namespace sorrelin {

std::string defaultOutputFolder(const std::string& homeDirectory) {
    return (std::filesystem::path(homeDirectory) / "Downloads").string();
}

std::string selectedLine(const std::string& pdf) { return pdf + " selected."; }

std::string keptEditFileLine(const std::string& keptAs) {
    return "Your earlier edit file was kept as " + keptAs + ".";
}

std::string convertingLine(const std::string& language) {
    return "Converting to " + language + ".";
}

}  // namespace sorrelin
