#pragma once
// One chapter spoken by espeak-ng and encoded by LAME in this process: what the offline client
// does itself and what each of its worker processes does for it.

#include <string>

#include "platform/audio_output.h"
#include "platform/cancellation.h"
#include "platform/speech/offline/espeak_engine.h"

namespace sorrelin::platform {

// Speaks `text` with `voice` (an answer of EspeakEngine::voiceFor) at `wordsPerMinute` (0 for
// the default) into `output`. Throws ServiceError, what `output` throws, or Cancelled soon
// after `stop` is requested.
void speakOffline(EspeakEngine& engine, const std::string& text, const std::string& voice,
                  int wordsPerMinute, AudioOutput& output, const CancelToken* stop);

// The description of SpeechClient::voiceDescription for the offline voice.
std::string offlineVoiceDescription(EspeakEngine& engine, const std::string& languageCode,
                                    int wordsPerMinute);

}  // namespace sorrelin::platform
