// Opens a document with the application the desktop associates with its type, through the
// freedesktop launcher xdg-open, watched from the event loop so that its failure is reported
// without the program ever waiting for it.

#include <wx/process.h>
#include <wx/utils.h>

#include <filesystem>

#include "platform/desktop/shell.h"

namespace sorrelin::platform {

namespace {

constexpr const char* kLauncher = "xdg-open";

// Deletes itself once the launcher has ended; wxWidgets calls OnTerminate from the event loop.
class LauncherWatch : public wxProcess {
public:
    LauncherWatch(std::string path, Shell::FailureReport onFailure)
        : path_(std::move(path)), onFailure_(std::move(onFailure)) {}

    void OnTerminate(int, int status) override {
        if (status != 0 && onFailure_) onFailure_(failure(status));
        delete this;
    }

    std::string failure(int status) const {
        const std::string why =
            status < 0
                ? "the launcher " + std::string(kLauncher) + " could not be started"
                : "the launcher " + std::string(kLauncher) + " ended with status " +
                      std::to_string(status) + " (no application may be set up to open text files)";
        return "Cannot open \"" + path_ + "\" in a text editor: " + why +
               ". Open the file by hand in your text editor.";
    }

private:
    std::string path_;
    Shell::FailureReport onFailure_;
};

class DesktopShell : public Shell {
public:
    void openDocument(const std::string& path, FailureReport onFailure) override {
        // An absolute path, so the launcher finds the same file whatever its own working
        // directory, and never reads a name that starts with "-" as an option of its own.
        const std::string absolute = std::filesystem::absolute(path).string();
        auto* watch = new LauncherWatch(absolute, std::move(onFailure));
        // Handed over as separate arguments: no shell ever reads the path.
        const wxString launcher = kLauncher;
        const wxString file = wxString::FromUTF8(absolute);
        const wchar_t* argv[] = {launcher.wc_str(), file.wc_str(), nullptr};
        if (wxExecute(argv, wxEXEC_ASYNC, watch) == 0) {
            // Nothing was started, so OnTerminate will never come: report it now.
            watch->OnTerminate(0, -1);
        }
    }
};

}  // namespace

std::unique_ptr<Shell> makeDesktopShell() { return std::make_unique<DesktopShell>(); }

}  // namespace sorrelin::platform
