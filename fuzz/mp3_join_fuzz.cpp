// Fuzzes joining the MP3 parts of one chapter, the data the online speech service sends.
// Input: up to eight parts separated by "|part|", appended in order.
// Two joiners get the same parts: one is emptied by take() after every part, the other only at
// the end; what they give must agree, and a refused part must leave no trace in either.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/invariant.h"
#include "platform/speech/online/mp3_join.h"

namespace {

using sorrelin::platform::Mp3Joiner;

constexpr std::string_view kSeparator = "|part|";
constexpr std::size_t kMostParts = 8;

std::vector<std::string_view> partsOf(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t at; parts.size() + 1 < kMostParts &&
                         (at = input.find(kSeparator, start)) != std::string_view::npos;
         start = at + kSeparator.size())
        parts.push_back(input.substr(start, at - start));
    parts.push_back(input.substr(start));
    return parts;
}

// The joined frames read back as one MP3 stream of the same frames. Only its first frame may
// be dropped, when its bytes happen to look like an encoder's info frame.
void checkReadsBack(const std::string& joined, std::size_t frames) {
    Mp3Joiner again;
    const Mp3Joiner::Result result = again.append(joined);
    if (result != Mp3Joiner::Result::Appended) {
        SORRELIN_FUZZ_CHECK(result == Mp3Joiner::Result::NotMp3 && frames == 1);
        return;
    }
    SORRELIN_FUZZ_CHECK(again.frames() == frames || again.frames() == frames - 1);
    const std::string audio = again.take();
    SORRELIN_FUZZ_CHECK(joined.ends_with(audio));
    SORRELIN_FUZZ_CHECK((audio.size() == joined.size()) == (again.frames() == frames));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    Mp3Joiner pieceByPiece, whole;
    std::string written;
    for (const std::string_view part : partsOf(input)) {
        const std::size_t framesBefore = pieceByPiece.frames();
        const Mp3Joiner::Result result = pieceByPiece.append(part);
        const std::string piece = pieceByPiece.take();
        SORRELIN_FUZZ_CHECK(whole.append(part) == result);

        if (result == Mp3Joiner::Result::Appended) {
            // The part's audio frames stand in it back to back: only tags and the info frame
            // around them go.
            SORRELIN_FUZZ_CHECK(pieceByPiece.frames() > framesBefore);
            SORRELIN_FUZZ_CHECK(!piece.empty() && part.find(piece) != std::string_view::npos);
        } else {
            SORRELIN_FUZZ_CHECK(piece.empty());
            SORRELIN_FUZZ_CHECK(pieceByPiece.frames() == framesBefore);
        }
        SORRELIN_FUZZ_CHECK(pieceByPiece.take().empty());
        written += piece;
    }

    SORRELIN_FUZZ_CHECK(whole.frames() == pieceByPiece.frames());
    SORRELIN_FUZZ_CHECK(whole.take() == written);
    SORRELIN_FUZZ_CHECK(whole.take().empty());
    if (!written.empty()) checkReadsBack(written, whole.frames());
    return 0;
}
