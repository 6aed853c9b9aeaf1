#include "ui/run_settings.h"

#include <filesystem>

namespace sorrelin {

RunSettings RunSettings::withDefaults(const std::string& homeDirectory) {
    RunSettings settings;
    settings.OutputFileLocation = (std::filesystem::path(homeDirectory) / "Downloads").string();
    return settings;
}

}  // namespace sorrelin
