// The offline voice of a build made without espeak-ng (the Windows build, when espeak-ng could
// not be built for it): choosing it is an error that says what to use instead.

#include "platform/errors.h"
#include "platform/speech/offline/offline_speech.h"

namespace sorrelin::platform {

std::unique_ptr<SpeechClient> makeOfflineSpeechClient(const OfflineSpeechOptions&) {
    throw ServiceError(
        "This build of Sorrelin has no offline voice: espeak-ng was not available when it was "
        "built. Use the online voice (--speech online, or SORRELIN_SPEECH=online).");
}

}  // namespace sorrelin::platform
