#pragma once
// FFmpeg's error codes as text, and its log kept off the user's terminal: what went wrong is
// told by our own errors, which name the file.

#include <string>

namespace sorrelin::platform {

// av_strerror's text for `code` (an AVERROR value).
std::string ffmpegErrorText(int code);

// Stops FFmpeg printing its own warnings and errors; called before any use of it.
void silenceFfmpeg();

}  // namespace sorrelin::platform
