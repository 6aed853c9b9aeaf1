#pragma once
// The built-in voice: espeak-ng speaks, LAME encodes. No network.

#include <memory>

#include "platform/speech/speech_client.h"

namespace sorrelin::platform {

// Throws ServiceError when espeak-ng cannot start (for example, its voice data is missing).
std::unique_ptr<SpeechClient> makeOfflineSpeechClient();

}  // namespace sorrelin::platform
