#pragma once
// MP3 files made by LAME at test time, shaped as real encoders and services write them: a
// LAME "Info" frame first by default, and optionally an ID3v2.3 tag before the audio and an
// ID3v1 tag after it.

#include <string>

namespace sorrelin::test {

struct Tone {
    int milliseconds = 500;
    int sampleRate = 24000;  // 24 kHz mono at 32 kbit/s is what speech services send
    int channels = 1;
    int kilobitsPerSecond = 32;
    double frequency = 440;
    bool infoFrame = true;  // LAME's Xing/Info frame with encoder delay and padding
    bool id3v2 = false;
    bool id3v1 = false;
};

struct MadeMp3 {
    std::string bytes;
    // Audio frames only (not the Info frame), and the samples each of them decodes to.
    long long audioFrames = 0;
    int samplesPerFrame = 0;
    long long frameSamples() const { return audioFrames * samplesPerFrame; }
};

// A sine tone encoded by LAME at constant bit rate. Throws std::runtime_error when LAME fails.
MadeMp3 makeToneMp3(const Tone& tone);

// An ID3v2.3 tag holding a title (TIT2) frame, laid out by hand as taggers write it.
std::string id3v2Tag(const std::string& title);
// A 128-byte ID3v1 tag.
std::string id3v1Tag(const std::string& title);

}  // namespace sorrelin::test
