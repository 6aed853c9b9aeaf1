// The actions that prepare a conversion: import a PDF into the edit file, open the edit file in
// the user's editor, and choose the output folder. None of them catches an error: one that ends
// an action goes up to the application object, which reports it and keeps the window usable.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "pipeline/session.h"
#include "ui/error_report.h"
#include "ui/main_window.h"

namespace sorrelin {

void MainW::SelectFilePress(wxCommandEvent&) {
    const std::optional<std::string> chosen = services_.dialogs.chooseFile();
    // Cancel leaves everything as it was: the chosen document, the console and the edit file.
    if (!chosen) return;

    settings_.InputFileName = *chosen;
    services_.out << selectedLine(settings_.InputFileName) << std::endl;
    checkEditFileIsNotTheDocument(settings_.InputFileName, settings_.TextFileName);
    // The whole document is read before the edit file is touched, so a PDF that cannot be
    // read leaves the user's edit file as it was.
    const std::vector<std::string> pages = openPDF(settings_.InputFileName);
    if (const auto kept = toTextEditor(pages, settings_.TextFileName))
        services_.err << keptEditFileLine(*kept) << std::endl;
    services_.out << kFinishedImportingLine << std::endl;
    services_.dialogs.showInformation("Done", "Finished Importing.");
}

void MainW::EditPagePressed(wxCommandEvent&) {
    // The edit file in the current working directory, the one the import writes. The editor
    // runs on its own and nobody waits for it; only a launcher that fails is reported, later,
    // so that the user knows to open the file by hand.
    platform::Dialogs& dialogs = services_.dialogs;
    std::ostream& err = services_.err;
    services_.shell.openDocument(
        settings_.TextFileName,
        [&dialogs, &err](const std::string& message) { reportFailure(message, dialogs, err); });
}

void MainW::SelectFolderPressed(wxCommandEvent&) {
    // Cancel keeps the folder chosen before: an empty folder would send the audio files to the
    // root of the file system.
    if (const std::optional<std::string> chosen = services_.dialogs.chooseFolder())
        settings_.OutputFileLocation = *chosen;
}

}  // namespace sorrelin
