// Prints the lame command-line options that make lame encode exactly as the offline speech
// engine does (mode, VBR level, algorithm quality, sample rate), so that bench/offline_vs_cli.sh
// gives the espeak-ng | lame pipe the same work as the engine.

#include <exception>
#include <iostream>

#include "platform/speech/offline/espeak_engine.h"
#include "platform/speech/offline/mp3_encoder.h"

int main() {
    using namespace sorrelin::platform;
    try {
        std::cout << Mp3Encoder::lameCommandLineOptions(EspeakEngine::instance().sampleRate())
                  << "\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "engine_lame_options: " << error.what() << "\n";
        return 1;
    }
}
