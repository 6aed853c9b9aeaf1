// Replace-on-commit files: the user's edit file and audio files are either the old ones or the
// complete new ones, never half written, and keep the permissions the user gave them.

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/errors.h"
#include "platform/interruption.h"
#include "platform/stale_temporary_files.h"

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

// Follows symbolic links to the file they lead to (which may not exist yet), so that the file
// is replaced where it lives and the link stays.
fs::path followLinks(const std::string& given) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit
    fs::path path(given);
    for (int hops = 0; hops < kMostLinks; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code error;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return path;  // the write itself then reports what is wrong
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    throw IoError("Cannot write " + inQuotes(given) +
                  ": it is a symbolic link that leads round in circles. Point it at a file, or "
                  "remove it.");
}

// A file the user made read-only is not replaced behind their back. For root, which may write
// anything, the permission bits alone tell.
void refuseReadOnly(const std::string& given, const struct stat& info, const char* path) {
    if (!S_ISREG(info.st_mode)) return;
    const bool noWriteBit = (info.st_mode & 0222) == 0;
    const bool deniedToUs = ::geteuid() != 0 && ::access(path, W_OK) != 0 && errno == EACCES;
    if (noWriteBit || deniedToUs)
        throw IoError(inQuotes(given) +
                      " is read-only, so it was not replaced. Make it writable (chmod u+w) if "
                      "it should be replaced, or choose another file; it is unchanged.");
}

// The permission bits, owner and group of the file being replaced, on the new one. Changing the
// owner takes privileges most processes lack; the group may still be one of the user's own.
void copyPermissions(int fd, const struct stat& from) {
    if (::fchown(fd, from.st_uid, from.st_gid) != 0) [[maybe_unused]]
        const int ignored = ::fchown(fd, static_cast<uid_t>(-1), from.st_gid);
    ::fchmod(fd, from.st_mode & 0777);
}

// Creates ".<name>.XXXXXX.tmp" beside the target and locks it, like mkstemp but with mode 0666
// so that the umask gives a new file the rights any new file would get (mkstemp's 0600 would
// make the edit file private to its owner). Reading the umask instead would mean changing it
// for a moment, which races with other threads creating files. The path is registered for
// removal on interruption before the file exists, so no signal can come between the two.
int createTemporary(const fs::path& target, std::string& temporary,
                    std::unique_ptr<TemporaryFileGuard>& guard) {
    constexpr int kAttempts = 100;
    const fs::path folder = target.parent_path();
    const std::string name = target.filename().string();
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
        temporary = (folder / temporaryNameFor(name, randomTemporaryTag())).string();
        if (guard)
            guard->retarget(temporary);
        else
            guard = std::make_unique<TemporaryFileGuard>(temporary);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // A signal that is ending the process on another thread may have removed the files in
        // flight before this one existed: it is removed here instead, and never written.
        if (processIsEnding()) {
            ::unlink(temporary.c_str());
            awaitProcessEnd();
        }
        // Another writer of the same target may have taken this file for a stale one in the
        // moment before the lock: it then holds the lock, or has removed the file already,
        // and a new name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            if (lockError == EWOULDBLOCK) {
                ::close(fd);
                continue;
            }
            // A file system without locks: the file is written unlocked, and stays until
            // whoever made it is done with it, since nobody can tell it is stale.
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        return fd;
    }
    guard.reset();
    temporary.clear();
    errno = error;
    return -1;
}

}  // namespace

AtomicFile::AtomicFile(std::string targetPath, const std::optional<std::string>& permissionsOf)
    : target_(std::move(targetPath)) {
    if (target_.empty()) throw IoError("Cannot write a file: no file name was given.");
    if (!fs::path(target_).has_filename())
        throw IoError("Cannot write " + inQuotes(target_) + ": it names a folder, not a file.");
    const fs::path resolved = followLinks(target_);
    resolved_ = resolved.string();

    struct stat existing {};
    const bool replacing = ::stat(resolved_.c_str(), &existing) == 0;
    if (replacing) refuseReadOnly(target_, existing, resolved_.c_str());
    struct stat model {};
    const bool modelled = permissionsOf ? ::stat(permissionsOf->c_str(), &model) == 0 : replacing;
    if (!permissionsOf) model = existing;

    removeStaleTemporaryFiles(resolved.parent_path().string(), resolved.filename().string());
    const int fd = createTemporary(resolved, temporary_, guard_);
    if (fd < 0) {
        const int error = errno;
        throw IoError("Cannot write " + inQuotes(target_) +
                      ": no new file can be made in the folder " + inQuotes(folderOf(resolved)) +
                      " (" + std::strerror(error) +
                      "). Check that the folder exists and that you may write there.");
    }
    // Set before the first byte is written, so a private file's text is never readable by
    // others, not even while it is being written.
    if (modelled && S_ISREG(model.st_mode)) copyPermissions(fd, model);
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
    // synced to the disk.
    if (std::fflush(file_) != 0) throw fail(errno);
    if (::fsync(::fileno(file_)) != 0) throw fail(errno);
    // Renamed while still open and locked, so that no other writer of the same target can take
    // it for a stale leftover in between.
    if (std::rename(temporary_.c_str(), resolved_.c_str()) != 0) {
        const int error = errno;
        discard();
        throw IoError("Cannot replace " + inQuotes(target_) + ": " + std::strerror(error) +
                      ". Check that it is a file you may write; it is unchanged.");
    }
    temporary_.clear();
    guard_.reset();
    // Every byte was flushed and synced above, so closing has nothing left that could fail.
    std::FILE* file = file_;
    file_ = nullptr;
    std::fclose(file);
}

void AtomicFile::discard() noexcept {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    guard_.reset();
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace sorrelin::platform
