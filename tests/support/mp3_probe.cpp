/*
 * Feeds a whole MP3 to libmpg123 from memory and counts the bytes of PCM that come out. The first
 * decode call hands over all the input, and the later ones pass none and just collect output. The
 * byte count and the reported format then give the samples per channel.
 */
#include "tests/support/mp3_probe.h"

#include <mpg123.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace sorrelin::test {

Mp3Audio decodeMp3(std::string_view bytes) {
#if MPG123_API_VERSION < 46
    // Older versions of the library need this before the first handle is created.
    mpg123_init();
#endif
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> handle(mpg123_new(nullptr, &error),
                                                                    &mpg123_delete);
    if (!handle) throw std::runtime_error("mpg123_new failed");
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open_feed(handle.get()) != MPG123_OK) throw std::runtime_error("mpg123 feed");

    Mp3Audio audio;
    std::vector<unsigned char> out(1 << 16);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t done = 0;
    int result = mpg123_decode(handle.get(), in, bytes.size(), out.data(), out.size(), &done);
    long long bytesOut = 0;
    while (true) {
        // Reported when the format becomes known or changes; the loop goes on to fetch the
        // samples.
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(handle.get(), &audio.sampleRate, &audio.channels, &encoding);
        } else if (result == MPG123_ERR) {
            throw std::runtime_error(std::string("mpg123: ") + mpg123_strerror(handle.get()));
        }
        // Added before the exit test, so output that arrives together with MPG123_NEED_MORE still
        // counts.
        bytesOut += static_cast<long long>(done);
        // All the input went in with the first call, so a request for more means the end.
        if (result == MPG123_NEED_MORE) break;
        result = mpg123_decode(handle.get(), nullptr, 0, out.data(), out.size(), &done);
    }
    if (audio.sampleRate == 0 || audio.channels == 0 || bytesOut == 0)
        throw std::runtime_error("no MP3 audio in the data");
    // The default output format is 16-bit signed samples.
    audio.samples = bytesOut / (2LL * audio.channels);
    return audio;
}

// The result holds numbers and no view of the bytes, so the file's contents need not outlive this
// call.
Mp3Audio decodeMp3File(const std::string& path) { return decodeMp3(readFile(path)); }

}  // namespace sorrelin::test
