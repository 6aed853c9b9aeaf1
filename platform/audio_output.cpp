/*
 * Overwrites the start of the in-memory stream without changing its length.
 */
#include "platform/audio_output.h"

#include <stdexcept>

namespace sorrelin::platform {

void MemoryAudioOutput::overwriteStart(std::string_view bytes) {
    // Without this check, replace() would silently lengthen a shorter stream.
    if (bytes.size() > bytes_.size())
        throw std::logic_error("MemoryAudioOutput::overwriteStart beyond the end: " + name_);
    bytes_.replace(0, bytes.size(), bytes);
}

}  // namespace sorrelin::platform
