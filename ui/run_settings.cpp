/*
 * Builds the default settings from the member initialisers plus a folder under the home directory.
 */
#include "ui/run_settings.h"

namespace sorrelin {

RunSettings RunSettings::withDefaults(const std::string& homeDirectory) {
    RunSettings settings;
    settings.OutputFileLocation = defaultOutputFolder(homeDirectory);
    return settings;
}

}  // namespace sorrelin
