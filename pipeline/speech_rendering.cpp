// Speech rendering: each chapter that holds a letter becomes "<chapter number>.mp3" in the
// output folder, through whichever speech engine the caller hands in.

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/letters.h"
#include "pipeline/pipeline.h"

namespace sorrelin {

void audioConvert(const std::vector<std::string>& arrayOfStrings,
                  const std::string& outputFileLocation, const std::string& SelectedLanguage,
                  platform::SpeechClient& speechClient, const ChapterProgress& progress) {
    const std::size_t total = arrayOfStrings.size();
    for (std::size_t k = 0; k < total; ++k) {
        const std::string& text = arrayOfStrings[k];
        // A chapter with nothing to speak gets no request and no file; its number stays
        // unused, so every later file keeps the number of its chapter's position.
        if (hasLetter(text)) {
            const auto textToSpeech = speechClient.buildRequest(text, SelectedLanguage);
            const std::filesystem::path audioFile =
                std::filesystem::path(outputFileLocation) / (std::to_string(k + 1) + ".mp3");
            // Returns only once the file is complete; a failure goes up as it is and ends the
            // conversion here, leaving the files of the earlier chapters in place.
            textToSpeech->saveTo(audioFile.string());
        }
        if (progress) progress(k + 1, total);
    }
}

}  // namespace sorrelin
