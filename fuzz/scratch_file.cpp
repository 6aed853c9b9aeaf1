#include "fuzz/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace sorrelin::fuzz {

namespace {

[[noreturn]] void fail(const std::string& what) {
    // The harness cannot go on without its file: that is no finding, so it says so plainly.
    std::fprintf(stderr, "fuzz harness: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(2);
}

std::string makeScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sorrelin-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder " + pattern);
    return pattern;
}

const std::string& scratchFolder() {
    static const std::string folder = makeScratchFolder();
    // Registered after the string is made, so it runs before the string is destroyed.
    [[maybe_unused]] static const bool removedAtExit =
        std::atexit([] {
            std::error_code ignored;  // a folder left behind in $TMPDIR is harmless
            std::filesystem::remove_all(scratchFolder(), ignored);
        }) == 0;
    return folder;
}

}  // namespace

const std::string& writeScratchFile(std::string_view bytes) {
    static const std::string path = scratchFolder() + "/TextToEdit.txt";
    // One descriptor for the whole run, overwritten in place and then cut to length: opening
    // with O_TRUNC for every input makes ext4 flush the file each time, a hundred times slower.
    static const int file = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (file < 0) fail("cannot open " + path);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote =
            pwrite(file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) fail("cannot write " + path);
        done += static_cast<std::size_t>(wrote);
    }
    if (ftruncate(file, static_cast<off_t>(bytes.size())) != 0) fail("cannot cut " + path);
    return path;
}

}  // namespace sorrelin::fuzz
