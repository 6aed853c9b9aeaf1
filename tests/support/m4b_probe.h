#pragma once
// Reads an audiobook file back with libavformat and libavcodec, as a player would: its brand,
// tags, chapter marks, audio stream, decoded length and attached picture.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sorrelin::test {

struct ProbedChapter {
    double start = 0;  // seconds
    double end = 0;
    std::string title;
};

struct ProbedBook {
    std::string majorBrand;
    std::map<std::string, std::string> tags;
    double seconds = 0;  // the container's duration
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
    long long bitRate = 0;
    double decodedSeconds = 0;  // what decoding the whole audio gives
    std::vector<ProbedChapter> chapters;
    std::optional<std::string> picture;  // the attached picture's bytes
};

// Throws std::runtime_error when libavformat cannot read the file.
ProbedBook probeBook(const std::string& path);

}  // namespace sorrelin::test
