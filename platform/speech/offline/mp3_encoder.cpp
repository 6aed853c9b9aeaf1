#include "platform/speech/offline/mp3_encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>

#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

// Speech needs far fewer bits than music. Variable bit rate (LAME's newer VBR routine) at
// quality 7 keeps the synthetic voice clear at about 40 kbit/s for mono 22 kHz, and algorithm
// quality 7 chooses the faster noise shaping, which speech does not need. The output sample
// rate is pinned to the input's: left open, LAME spends about half as many bits again on the
// same speech.
constexpr float kVbrQuality = 7;
constexpr int kAlgorithmQuality = 7;

// LAME's own bound for the bytes one call can give: 1.25 times the samples plus 7200.
std::size_t boundFor(std::size_t samples) { return samples + samples / 4 + 7200; }

// The silence given to a stream without samples.
constexpr int kSilenceMilliseconds = 100;

// LAME takes its sample count as an int; blocks are cut to this size.
constexpr std::size_t kMaxSamplesPerCall = 1 << 16;

}  // namespace

Mp3Encoder::Mp3Encoder(int sampleRate) : lame_(lame_init()), sampleRate_(sampleRate) {
    if (lame_ == nullptr) throw ServiceError("The MP3 encoder LAME could not start (no memory).");
    lame_set_num_channels(lame_, 1);
    lame_set_in_samplerate(lame_, sampleRate);
    lame_set_out_samplerate(lame_, sampleRate);
    lame_set_mode(lame_, MONO);
    lame_set_VBR(lame_, vbr_mtrh);
    lame_set_VBR_quality(lame_, kVbrQuality);
    lame_set_quality(lame_, kAlgorithmQuality);
    // The Xing/LAME tag lets players show the length and seek in a variable-rate file.
    lame_set_bWriteVbrTag(lame_, 1);
    // No loudness analysis: nothing of the program reads a ReplayGain value.
    lame_set_findReplayGain(lame_, 0);
    if (lame_init_params(lame_) < 0) {
        lame_close(lame_);
        throw ServiceError("The MP3 encoder LAME refused the sample rate " +
                           std::to_string(sampleRate) + " Hz of the offline voice.");
    }
}

Mp3Encoder::~Mp3Encoder() { lame_close(lame_); }

std::span<const unsigned char> Mp3Encoder::encode(std::span<const short> samples) {
    if (samples.empty()) return {};
    gotSamples_ = true;
    if (samples.size() <= kMaxSamplesPerCall) {
        out_.resize(boundFor(samples.size()));
        const int bytes =
            lame_encode_buffer(lame_, samples.data(), nullptr, static_cast<int>(samples.size()),
                               out_.data(), static_cast<int>(out_.size()));
        return checked(bytes, "encoding");
    }
    // A long block is taken in pieces, whose bytes are gathered behind each other.
    std::vector<unsigned char> gathered;
    for (std::size_t start = 0; start < samples.size(); start += kMaxSamplesPerCall) {
        const auto piece =
            encode(samples.subspan(start, std::min(kMaxSamplesPerCall, samples.size() - start)));
        gathered.insert(gathered.end(), piece.begin(), piece.end());
    }
    out_ = std::move(gathered);
    return out_;
}

std::span<const unsigned char> Mp3Encoder::finish() {
    std::vector<unsigned char> lead;
    if (!gotSamples_) {
        const std::vector<short> silence(static_cast<std::size_t>(sampleRate_) *
                                         kSilenceMilliseconds / 1000);
        const auto bytes = encode(silence);
        lead.assign(bytes.begin(), bytes.end());
    }
    out_.resize(lead.size() + boundFor(0));
    std::copy(lead.begin(), lead.end(), out_.begin());
    const int bytes = lame_encode_flush(lame_, out_.data() + lead.size(),
                                        static_cast<int>(out_.size() - lead.size()));
    if (bytes < 0) return checked(bytes, "finishing");
    out_.resize(lead.size() + static_cast<std::size_t>(bytes));
    return out_;
}

std::span<const unsigned char> Mp3Encoder::tagFrame() {
    out_.resize(boundFor(0));
    const std::size_t bytes = lame_get_lametag_frame(lame_, out_.data(), out_.size());
    if (bytes > out_.size()) throw ServiceError("The MP3 encoder LAME gave an oversized tag.");
    out_.resize(bytes);
    return out_;
}

std::string Mp3Encoder::lameCommandLineOptions(int sampleRate) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%g", sampleRate / 1000.0);
    char options[160];
    std::snprintf(options, sizeof options, "-m m -V %g -q %d --resample %s --noreplaygain",
                  double(kVbrQuality), kAlgorithmQuality, rate);
    return options;
}

std::span<const unsigned char> Mp3Encoder::checked(int bytes, const char* step) {
    if (bytes < 0)
        throw ServiceError(std::string("The MP3 encoder LAME failed while ") + step +
                           " the speech (LAME error " + std::to_string(bytes) + ").");
    return {out_.data(), static_cast<std::size_t>(bytes)};
}

}  // namespace sorrelin::platform
