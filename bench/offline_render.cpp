// Renders chapter text files into numbered MP3 files through the offline speech engine, one
// chapter after another as a conversion does. bench/offline_vs_cli.sh times it against the
// espeak-ng | lame pipe.
//
//   offline_render LANGUAGE OUTPUT_FOLDER CHAPTER.txt...   chapter k goes to OUTPUT_FOLDER/k.mp3
//   offline_render --inline LANGUAGE OUTPUT_FOLDER CHAPTER.txt...
//       the same, but encoding inside espeak's sample callback on the engine's thread instead
//       of on a second thread, to compare the two ways of overlapping
//   offline_render --lame-options   the lame options that match the engine's encoder

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/espeak_engine.h"
#include "platform/mp3_encoder.h"
#include "platform/offline_speech.h"

namespace {

using namespace sorrelin::platform;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw sorrelin::IoError("Cannot read \"" + path + "\".");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view bytesOf(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Synthesis and encoding on one thread: each block of samples is encoded and written inside
// espeak's callback.
void renderInline(const std::string& text, const std::string& language, const std::string& path) {
    EspeakEngine& engine = EspeakEngine::instance();
    const std::string voice = engine.voiceFor(language);
    if (voice.empty()) throw sorrelin::InvalidInput("Unknown language \"" + language + "\".");
    AtomicFile file(path);
    Mp3Encoder encoder(engine.sampleRate());
    engine
        .speak(text, voice,
               [&](std::span<const short> samples) {
                   file.write(bytesOf(encoder.encode(samples)));
                   return true;
               })
        .get();
    file.write(bytesOf(encoder.finish()));
    file.overwrite(0, bytesOf(encoder.tagFrame()));
    file.commit();
}

int run(std::vector<std::string> args) {
    if (args.size() == 1 && args[0] == "--lame-options") {
        std::cout << Mp3Encoder::lameCommandLineOptions(EspeakEngine::instance().sampleRate())
                  << "\n";
        return 0;
    }
    const bool inlineEncoding = !args.empty() && args[0] == "--inline";
    if (inlineEncoding) args.erase(args.begin());
    if (args.size() < 3) {
        std::cerr << "usage: offline_render [--inline] LANGUAGE OUTPUT_FOLDER CHAPTER.txt...\n"
                     "       offline_render --lame-options\n";
        return 2;
    }
    const std::string language = args[0];
    const std::filesystem::path folder = args[1];
    auto client = makeOfflineSpeechClient();
    for (std::size_t k = 2; k < args.size(); ++k) {
        const std::string path = (folder / (std::to_string(k - 1) + ".mp3")).string();
        const std::string text = readText(args[k]);
        if (inlineEncoding)
            renderInline(text, language, path);
        else
            client->buildRequest(text, language)->saveTo(path);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "offline_render: " << error.what() << "\n";
        return 1;
    }
}
