// Speech rendering: each chapter that holds a letter becomes "<chapter number>.mp3" in the
// output folder, through whichever speech engine the caller hands in. An engine that can speak
// several chapters at once (the offline voice with its worker processes) does, and the files
// still appear strictly in chapter order.

#include <filesystem>
#include <string>
#include <vector>

#include "pipeline/letters.h"
#include "pipeline/ordered_rendering.h"
#include "pipeline/pipeline.h"
#include "platform/file_names.h"

namespace sorrelin {

std::string audioFilePath(const std::string& outputFileLocation, std::size_t position) {
    return platform::utf8FromPath(platform::pathFromUtf8(outputFileLocation) /
                                  (std::to_string(position + 1) + ".mp3"));
}

void audioConvert(const std::vector<std::string>& arrayOfStrings,
                  const std::string& outputFileLocation, const std::string& SelectedLanguage,
                  platform::SpeechClient& speechClient, const ChapterProgress& progress) {
    const std::size_t total = arrayOfStrings.size();
    renderInOrder(
        total, speechClient.chaptersAtOnce(), nullptr,
        [&](std::size_t k, const platform::CancelToken& stop) {
            RenderedChapter rendered;
            const std::string& text = arrayOfStrings[k];
            // A chapter with nothing to speak gets no request and no file; its number stays
            // unused, so every later file keeps the number of its chapter's position.
            if (!hasLetter(text)) return rendered;
            const auto textToSpeech = speechClient.buildRequest(text, SelectedLanguage);
            // Opened first: a folder that cannot be written fails before any speech is made.
            rendered.file =
                std::make_unique<platform::AtomicFile>(audioFilePath(outputFileLocation, k));
            platform::AtomicFileOutput output(*rendered.file);
            // A failure goes up as it is and ends the conversion here, leaving the files of
            // the earlier chapters in place.
            textToSpeech->speakInto(output, &stop);
            return rendered;
        },
        [&](std::size_t k, const RenderedChapter&) {
            if (progress) progress(k + 1, total);
        });
}

}  // namespace sorrelin
