// Opens a document with the application the desktop associates with its type.

#include <wx/log.h>
#include <wx/utils.h>

#include <filesystem>

#include "platform/desktop/shell.h"

namespace sorrelin::platform {

namespace {

class DesktopShell : public Shell {
public:
    void openDocument(const std::string& path) override {
        // An absolute path, so the launcher finds the same file whatever its own working
        // directory, and never reads a name that starts with "-" as an option of its own.
        const std::string absolute = std::filesystem::absolute(path).string();
        // The launch is fire-and-forget: whether an editor could open the file is the
        // desktop's affair, so the toolkit's own failure messages are kept out of the way.
        wxLogNull quiet;
        wxLaunchDefaultApplication(wxString::FromUTF8(absolute));
    }
};

}  // namespace

std::unique_ptr<Shell> makeDesktopShell() { return std::make_unique<DesktopShell>(); }

}  // namespace sorrelin::platform
