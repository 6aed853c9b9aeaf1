#pragma once
// "bundle": a conversion's chapter MP3s joined into one audiobook file.

#include <iosfwd>
#include <optional>
#include <string>

#include "cli/actions.h"
#include "pipeline/audiobook.h"

namespace sorrelin::cli {

struct BundleCommand {
    std::optional<std::string> folder;  // "Downloads" in the home directory when absent
    std::string outputFile;
    BundleOptions book;
};

// "Bundling N chapters into OUT.", the book written, "Bundled N chapters (h:mm:ss) into OUT.".
// `progress` receives the progress line, shown only when `showProgress` is set.
void bundleBook(const BundleCommand& command, const Console& console, std::ostream& progress,
                bool showProgress);

}  // namespace sorrelin::cli
