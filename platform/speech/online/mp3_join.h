#pragma once
// Joins MP3 files into one: the tags and Xing/Info frames of each are dropped and their audio
// frames concatenated, which gives a valid MP3 stream that plays the parts one after another.

#include <cstddef>
#include <string>
#include <string_view>

namespace sorrelin::platform {

class Mp3Joiner {
public:
    enum class Result {
        Appended,
        NotMp3,        // the data is not an MP3 file of MPEG audio layer III frames
        FormatDiffers  // sample rate or channel count differ from the earlier parts'
    };

    // Appends the audio frames of one complete MP3 file. On anything but Appended, nothing
    // of `file` is kept.
    Result append(std::string_view file);

    // The joined audio frames so far; take() hands them over and starts empty again, so a long
    // result can be written out piece by piece.
    std::string take();
    std::size_t frames() const { return frames_; }

private:
    std::string audio_;
    std::size_t frames_ = 0;
    long sampleRate_ = 0;
    int channels_ = 0;
};

}  // namespace sorrelin::platform
