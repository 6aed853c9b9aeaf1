// The Convert action: the edit file, as the user left it, becomes numbered MP3 files in the
// output folder. It runs to its end inside the click, on the one thread, so the window waits;
// no error is caught here: one that ends the conversion goes up to the application object,
// which reports it and keeps the window usable, and the files already written stay.

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pipeline/pipeline.h"
#include "pipeline/session.h"
#include "platform/errors.h"
#include "ui/main_window.h"

namespace sorrelin {

void MainW::StartConversion(wxCommandEvent&) {
    // Only the mark itself means "nothing chosen": a chosen file named Default.pdf arrives as
    // its full path. An edit file left by an earlier run is not enough to convert.
    if (settings_.InputFileName == kNoSelectionMark) {
        services_.out << "File not selected." << std::endl;
        services_.dialogs.showError("Error", "File not selected. Please select a PDF.");
        return;
    }

    // Flushed at once: the user watching the terminal sees that a long conversion has begun.
    services_.out << convertingLine(settings_.SelectedLanguage) << std::endl;
    const std::vector<std::string> chapters =
        fromTextEditor(settings_.TextFileName, settings_.PagesPerChapter);
    // The engine is made only now, so a bad engine choice is reported by this action.
    const std::unique_ptr<platform::SpeechClient> speechClient = services_.makeSpeechClient();
    if (!speechClient) throw ServiceError("No speech engine could be started for the conversion.");
    audioConvert(chapters, settings_.OutputFileLocation, settings_.SelectedLanguage, *speechClient);
    services_.out << kConvertedLine << std::endl;
}

}  // namespace sorrelin
