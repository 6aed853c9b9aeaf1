#pragma once
// The built-in voice: espeak-ng speaks, LAME encodes. No network.

#include <cstddef>
#include <memory>
#include <string>

#include "platform/speech/speech_client.h"

namespace sorrelin::platform {

struct OfflineSpeechOptions {
    // espeak-ng's words per minute, 80 to 450; 0 for espeak-ng's own default.
    int wordsPerMinute = 0;
    // How many chapters may be spoken at once, each by a worker process of its own
    // (sorrelin-speech-worker): espeak-ng speaks one text at a time in a process, and carries
    // state from one text into the next, so a fresh process for each chapter also makes a
    // chapter's audio depend on its text alone, the same for any number at once.
    std::size_t chaptersAtOnce = 1;
    // The worker program; empty to look for it beside the running program (see
    // findSpeechWorker). When there is none, chapters are spoken here, one at a time.
    std::string workerPath;
};

// Throws ServiceError when espeak-ng cannot start (for example, its voice data is missing),
// InvalidInput for a rate out of range.
std::unique_ptr<SpeechClient> makeOfflineSpeechClient(const OfflineSpeechOptions& options = {});

}  // namespace sorrelin::platform
