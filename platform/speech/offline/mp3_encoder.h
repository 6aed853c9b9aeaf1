#pragma once
// One MP3 stream from 16-bit mono samples, through one LAME session, tuned for speech.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

struct lame_global_struct;

namespace sorrelin::platform {

class Mp3Encoder {
public:
    // Throws ServiceError when LAME refuses the settings (an unusable sample rate).
    explicit Mp3Encoder(int sampleRate);
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // The MP3 bytes that are ready after taking in `samples`; often none, as LAME works in
    // whole frames. The view lasts until the next call.
    std::span<const unsigned char> encode(std::span<const short> samples);

    // Ends the stream and gives its last bytes. A stream that never got a sample is given a
    // moment of silence first, so that the result is always a playable MP3, never an empty
    // file.
    std::span<const unsigned char> finish();

    // After finish(): the stream's first frame as it should finally read, carrying the
    // stream's length and seek table (the LAME tag). It has the size of the first frame that
    // encode() gave, which it replaces at the start of the file.
    std::span<const unsigned char> tagFrame();

    // The settings above as options of the `lame` command-line encoder for `sampleRate`, so
    // that a benchmark can run it on exactly the same work.
    static std::string lameCommandLineOptions(int sampleRate);

private:
    std::span<const unsigned char> checked(int bytes, const char* step);

    lame_global_struct* lame_ = nullptr;
    std::vector<unsigned char> out_;
    bool gotSamples_ = false;
    int sampleRate_ = 0;
};

}  // namespace sorrelin::platform
