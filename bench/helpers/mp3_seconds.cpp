// Prints how many seconds of audio the given MP3 files hold together, decoded in full with
// libmpg123 (a header's or tag's estimate would not do for the peer's files, which lame writes
// without knowing their length in advance). bench/offline_vs_cli.sh divides it by the wall time.
//
//   mp3_seconds FILE.mp3...

#include <cstdio>
#include <exception>
#include <string>

#include "tests/support/mp3_probe.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mp3_seconds FILE.mp3...\n");
        return 2;
    }
    double seconds = 0;
    for (int k = 1; k < argc; ++k) {
        try {
            seconds += sorrelin::test::decodeMp3File(argv[k]).seconds();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "mp3_seconds: %s: %s\n", argv[k], error.what());
            return 1;
        }
    }
    std::printf("%.3f\n", seconds);
    return 0;
}
