#pragma once
// Decodes MP3 data with libmpg123, to check that a file is real audio and how long it is.

#include <string>
#include <string_view>

namespace sorrelin::test {

struct Mp3Audio {
    long sampleRate = 0;
    int channels = 0;
    long long samples = 0;  // per channel
    double seconds() const { return sampleRate ? double(samples) / sampleRate : 0; }
};

// Throws std::runtime_error when the data holds no decodable MP3 audio.
Mp3Audio decodeMp3(std::string_view bytes);
Mp3Audio decodeMp3File(const std::string& path);

}  // namespace sorrelin::test
