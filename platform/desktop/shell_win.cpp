// Opens a document with the application Windows associates with its type: the shell's own
// open (ShellExecuteEx, through wxWidgets), which returns once the application is started.

#include <wx/log.h>
#include <wx/utils.h>

#include <filesystem>

#include "platform/desktop/shell.h"
#include "platform/file_names.h"

namespace sorrelin::platform {

namespace {

class DesktopShell : public Shell {
public:
    void openDocument(const std::string& path, FailureReport onFailure) override {
        // An absolute path, so the shell finds the same file whatever its working folder.
        const std::string absolute = utf8FromPath(std::filesystem::absolute(pathFromUtf8(path)));
        bool opened = false;
        {
            // The failure is reported below in the program's own words, not the toolkit's.
            const wxLogNull quiet;
            opened = wxLaunchDefaultApplication(wxString::FromUTF8(absolute));
        }
        if (!opened && onFailure)
            onFailure("Cannot open \"" + absolute +
                      "\" in a text editor: Windows has no application set up to open text "
                      "files, or it could not be started. Open the file by hand in your text "
                      "editor.");
    }
};

}  // namespace

std::unique_ptr<Shell> makeDesktopShell() { return std::make_unique<DesktopShell>(); }

}  // namespace sorrelin::platform
