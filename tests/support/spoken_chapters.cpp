/*
 * Speaks each text in English with the offline voice, one after another in order of position, and
 * saves it under its position number, so position 3 becomes "3.mp3". The folder is not created
 * here.
 */
#include "tests/support/spoken_chapters.h"

#include "platform/speech/offline/offline_speech.h"

namespace sorrelin::test {

std::map<int, std::string> speakChapters(const std::filesystem::path& folder,
                                         const std::map<int, std::string>& texts) {
    const auto voice = platform::makeOfflineSpeechClient();
    std::map<int, std::string> paths;
    for (const auto& [position, text] : texts) {
        const std::string path = (folder / (std::to_string(position) + ".mp3")).string();
        voice->buildRequest(text, "en")->saveTo(path);
        paths[position] = path;
    }
    return paths;
}

}  // namespace sorrelin::test
