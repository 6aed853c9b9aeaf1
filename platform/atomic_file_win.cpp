// Replace-on-commit files on Windows: the temporary file beside the target is flushed to the
// disk, then put in the target's place in one step, so the edit file and the audio files are
// either the old ones or the complete new ones, never half written. An existing target is
// replaced by ReplaceFileW, which gives the new file the old one's attributes and access
// rights; a new one is moved into place by MoveFileExW.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/file_names.h"
#include "platform/interruption.h"
#include "platform/stale_temporary_files.h"
#include "platform/temporary_lock_win.h"
#include "platform/wide_text_win.h"

namespace sorrelin::platform {

namespace {

namespace fs = std::filesystem;

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

std::string folderOf(const fs::path& target) {
    if (!target.parent_path().empty()) return utf8FromPath(target.parent_path());
    std::error_code error;
    const fs::path current = fs::current_path(error);
    return error ? std::string("the current folder") : utf8FromPath(current);
}

// Follows symbolic links to the file they lead to (which may not exist yet), so that the file
// is replaced where it lives and the link stays.
fs::path followLinks(const std::string& given) {
    constexpr int kMostLinks = 40;
    fs::path path = pathFromUtf8(given);
    for (int hops = 0; hops < kMostLinks; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error)) || error) return path;
        const fs::path link = fs::read_symlink(path, error);
        if (error) return path;  // the write itself then reports what is wrong
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    throw IoError("Cannot write " + inQuotes(given) +
                  ": it is a symbolic link that leads round in circles. Point it at a file, or "
                  "remove it.");
}

// A file the user made read-only is not replaced behind their back.
void refuseReadOnly(const std::string& given, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        throw IoError(inQuotes(given) +
                      " is read-only, so it was not replaced. Clear \"Read-only\" in its "
                      "Properties if it should be replaced, or choose another file; it is "
                      "unchanged.");
}

// Creates ".<name>.XXXXXX.tmp" beside the target, locked, not inherited by child processes,
// and removable by the interruption handling while it is open. The path is registered for
// removal on interruption before the file exists. Returns a C runtime descriptor, or -1 with
// the Windows error in `error`.
int createTemporary(const fs::path& target, std::string& temporary,
                    std::unique_ptr<TemporaryFileGuard>& guard, DWORD& error) {
    constexpr int kAttempts = 100;
    const fs::path folder = target.parent_path();
    const std::string name = utf8FromPath(target.filename());
    error = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const fs::path candidate =
            folder / pathFromUtf8(temporaryNameFor(name, randomTemporaryTag()));
        temporary = utf8FromPath(candidate);
        if (guard)
            guard->retarget(temporary);
        else
            guard = std::make_unique<TemporaryFileGuard>(temporary);
        const HANDLE file = CreateFileW(candidate.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            break;
        }
        if (processIsEnding()) {
            CloseHandle(file);
            DeleteFileW(candidate.c_str());
            awaitProcessEnd();
        }
        // Another writer of the same target may have taken this file for a stale one in the
        // moment before the lock: it then holds the lock, or has removed the file, and a new
        // name is tried.
        FILE_STANDARD_INFO standard{};
        if (!lockTemporary(file) ||
            (GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) &&
             standard.DeletePending)) {
            CloseHandle(file);
            continue;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            error = ERROR_TOO_MANY_OPEN_FILES;
            CloseHandle(file);
            DeleteFileW(candidate.c_str());
            break;
        }
        return fd;
    }
    guard.reset();
    temporary.clear();
    return -1;
}

std::string writeFailure(const std::string& target, int error) {
    return "Cannot write " + inQuotes(target) + ": " + std::strerror(error) +
           ". Free some disk space or choose another folder; the previous file is unchanged.";
}

}  // namespace

// `permissionsOf` needs nothing here: a new file gets the access rights of its folder, as any
// new file on Windows does, and a replaced one keeps its own through ReplaceFileW.
AtomicFile::AtomicFile(std::string targetPath, const std::optional<std::string>&)
    : target_(std::move(targetPath)) {
    if (target_.empty()) throw IoError("Cannot write a file: no file name was given.");
    if (!pathFromUtf8(target_).has_filename())
        throw IoError("Cannot write " + inQuotes(target_) + ": it names a folder, not a file.");
    const fs::path resolved = followLinks(target_);
    resolved_ = utf8FromPath(resolved);
    const DWORD attributes = GetFileAttributesW(resolved.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) refuseReadOnly(target_, attributes);

    removeStaleTemporaryFiles(utf8FromPath(resolved.parent_path()),
                              utf8FromPath(resolved.filename()));
    DWORD error = 0;
    const int fd = createTemporary(resolved, temporary_, guard_, error);
    if (fd < 0)
        throw IoError("Cannot write " + inQuotes(target_) +
                      ": no new file can be made in the folder " + inQuotes(folderOf(resolved)) +
                      " (" + windowsErrorText(error) +
                      "). Check that the folder exists and that you may write there.");
    file_ = _fdopen(fd, "wb");
    if (file_ == nullptr) {
        const int failure = errno;
        _close(fd);
        discard();
        throw IoError("Cannot write " + inQuotes(target_) + ": " + std::strerror(failure) + ".");
    }
}

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::write(std::string_view bytes) { write(bytes.data(), bytes.size()); }

void AtomicFile::write(const void* data, std::size_t size) {
    if (file_ == nullptr) throw std::logic_error("AtomicFile::write after commit: " + target_);
    if (size == 0) return;
    if (std::fwrite(data, 1, size, file_) != size) throw IoError(writeFailure(target_, errno));
}

void AtomicFile::overwrite(std::uint64_t offset, std::string_view bytes) {
    if (file_ == nullptr) throw std::logic_error("AtomicFile::overwrite after commit: " + target_);
    const long long end = _ftelli64(file_);
    if (end < 0 || offset + bytes.size() > static_cast<std::uint64_t>(end))
        throw std::logic_error("AtomicFile::overwrite beyond the end: " + target_);
    if (_fseeki64(file_, static_cast<long long>(offset), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        _fseeki64(file_, 0, SEEK_END) != 0)
        throw IoError(writeFailure(target_, errno));
}

void AtomicFile::commit() {
    if (file_ == nullptr) throw std::logic_error("AtomicFile::commit twice: " + target_);
    const auto fail = [this](int error) {
        discard();
        return IoError(writeFailure(target_, error));
    };
    // Each step's error counts: a full disk often shows only when the buffer is flushed or
    // the file is closed. _commit is FlushFileBuffers: the bytes are on the disk before the
    // name points at them.
    if (std::fflush(file_) != 0) throw fail(errno);
    if (_commit(_fileno(file_)) != 0) throw fail(errno);
    // Closed first: ReplaceFileW needs the file to itself. The name stays registered until it
    // is gone, so an interruption still removes it.
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) throw fail(errno);
    // Whole paths: ReplaceFileW finds the folder of each from its own path.
    std::error_code unknown;
    const std::wstring from = fs::absolute(pathFromUtf8(temporary_), unknown).native();
    const std::wstring to = fs::absolute(pathFromUtf8(resolved_), unknown).native();
    const DWORD attributes = GetFileAttributesW(to.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    const bool done = replacing
                          ? ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                          : MoveFileExW(from.c_str(), to.c_str(),
                                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!done) {
        const DWORD error = GetLastError();
        discard();
        throw IoError("Cannot replace " + inQuotes(target_) + ": " + windowsErrorText(error) +
                      ". Check that it is a file you may write and that no other program holds "
                      "it open; it is unchanged.");
    }
    // ReplaceFileW keeps them on Windows itself, but not every implementation of it does
    // (Wine's does not): the ones the user sets are put back in any case.
    constexpr DWORD kUserAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    if (replacing && (attributes & kUserAttributes) != 0)
        SetFileAttributesW(to.c_str(), attributes & kUserAttributes);
    temporary_.clear();
    guard_.reset();
}

void AtomicFile::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        DeleteFileW(wideFromUtf8(temporary_).c_str());
        temporary_.clear();
    }
    guard_.reset();
}

}  // namespace sorrelin::platform
