/*
 * Turns FFmpeg's error codes into text, falling back to the bare number when av_strerror finds no
 * description, and silences its log once per process.
 */
#include "platform/audiobook/ffmpeg_error.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace sorrelin::platform {

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

void silenceFfmpeg() {
    static const bool silenced = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)silenced;
}

}  // namespace sorrelin::platform
