// Replace-on-commit files: the user's edit file and audio files are either the old ones or the
// complete new ones, never half written.

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/errors.h"

namespace sorrelin::platform {

namespace {

namespace fs = std::filesystem;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The folder as the user knows it: the working directory spelled out when the target has no
// folder part.
std::string folderOf(const fs::path& target) {
    if (!target.parent_path().empty()) return target.parent_path().string();
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string("the current folder") : current.string();
}

std::string randomTag() {
    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
    std::string tag(6, ' ');
    for (char& c : tag) c = kAlphabet[pick(generator)];
    return tag;
}

// Creates ".<name>.XXXXXX.tmp" beside the target, like mkstemp but with mode 0666 so that the
// umask gives the finished file the rights any new file would get (mkstemp's 0600 would make
// the edit file private to its owner). Reading the umask instead would mean changing it for a
// moment, which races with other threads creating files.
int createTemporary(const fs::path& target, std::string& temporary) {
    constexpr int kAttempts = 100;
    const fs::path folder = target.parent_path();
    std::string hidden = target.filename().string();
    hidden.insert(hidden.begin(), '.');  // spelled out: GCC 12 warns falsely on "." + name
    hidden += '.';
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
        temporary = (folder / (hidden + randomTag() + ".tmp")).string();
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        error = errno;
    }
    temporary.clear();
    errno = error;
    return -1;
}

}  // namespace

AtomicFile::AtomicFile(std::string targetPath) : target_(std::move(targetPath)) {
    if (target_.empty()) throw IoError("Cannot write a file: no file name was given.");
    const fs::path target(target_);
    if (!target.has_filename())
        throw IoError("Cannot write " + inQuotes(target_) + ": it names a folder, not a file.");
    const int fd = createTemporary(target, temporary_);
    if (fd < 0) {
        const int error = errno;
        throw IoError("Cannot write " + inQuotes(target_) +
                      ": no new file can be made in the folder " + inQuotes(folderOf(target)) +
                      " (" + std::strerror(error) +
                      "). Check that the folder exists and that you may write there.");
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(fd);
        discard();
        throw IoError("Cannot write " + inQuotes(target_) + ": " + std::strerror(error) + ".");
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

void AtomicFile::write(const void* data, std::size_t size) {
    if (file_ == nullptr) throw std::logic_error("AtomicFile::write after commit: " + target_);
    if (size == 0) return;
    if (std::fwrite(data, 1, size, file_) != size) {
        const int error = errno;
        throw IoError("Cannot write " + inQuotes(target_) + ": " + std::strerror(error) +
                      ". Free some disk space or choose another folder; the previous file is "
                      "unchanged.");
    }
}

void AtomicFile::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (file_ == nullptr) throw std::logic_error("AtomicFile::overwrite after commit: " + target_);
    const off_t end = ::ftello(file_);
    if (end < 0 || offset + bytes.size() > static_cast<std::uint64_t>(end))
        throw std::logic_error("AtomicFile::overwrite beyond the end: " + target_);
    if (::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        ::fseeko(file_, 0, SEEK_END) != 0) {
        const int error = errno;
        throw IoError("Cannot write " + inQuotes(target_) + ": " + std::strerror(error) +
                      ". Free some disk space or choose another folder; the previous file is "
                      "unchanged.");
    }
}

void AtomicFile::commit() {
    if (file_ == nullptr) throw std::logic_error("AtomicFile::commit twice: " + target_);
    const auto fail = [this](int error) {
        discard();
        return IoError("Cannot write " + inQuotes(target_) + ": " + std::strerror(error) +
                       ". Free some disk space or choose another folder; the previous file is "
                       "unchanged.");
    };
    // Each step's error counts: a full disk often shows only when the buffer is flushed or
    // the file is closed.
    if (std::fflush(file_) != 0) throw fail(errno);
    if (::fsync(::fileno(file_)) != 0) throw fail(errno);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) throw fail(errno);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const int error = errno;
        discard();
        throw IoError("Cannot replace " + inQuotes(target_) + ": " + std::strerror(error) +
                      ". Check that it is a file you may write; it is unchanged.");
    }
    temporary_.clear();
}

void AtomicFile::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace sorrelin::platform
